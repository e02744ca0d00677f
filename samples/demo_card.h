#pragma once

#include <QByteArray>
#include <QString>

#include "fixtures/card_image_builder.h"
#include "samples/demo_walk.h"

namespace gpscard::demo {

inline constexpr char kVolumeLabel[] = "GPSLOGGER";
// The card's volume is a whole number of these; the free rest is zeros.
constexpr int kVolumeGranule = 1 << 20;

// The demo card with every entry of DemoWalk() added, pictures drawn and
// encoded, and the Master-TOC set to match.
fixtures::CardImageBuilder DemoCardBuilder();

// The bytes of the demo card image: the same on every run.
QByteArray BuildDemoCard();

// Writes BuildDemoCard() to `path`; false when the file can't be written.
// Needs a QGuiApplication, for the fonts of the pictures' captions.
bool WriteDemoCard(const QString& path);

}  // namespace gpscard::demo
