/*
 * Paints the landscape picture for one walk entry and encodes pictures as JPEG. DrawDemoScene
 * condenses the entry into a View, then hands one painter through the layers from back to front;
 * later layers cover parts of earlier ones, so the order of the calls matters. Ridges depend on
 * the bearing, light and lake on the progress round the loop, and small variations on a hash of
 * the entry number, so an entry gives the same scene again. Encoding is a separate step that takes
 * a finished image and throws when the writer fails.
 */
#include "samples/demo_scene.h"

#include <QBuffer>
#include <QFont>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace gpscard::demo {
namespace {

constexpr double kPi = std::numbers::pi;
// The row where sky meets ground: the sky ends at it, ridges rise from it, and meadow, lake and
// tree feet are measured down from it.
constexpr int kHorizon = 300;
constexpr double kFieldOfView = 60.0 * kPi / 180.0;
// The camera looks a little to the left of the way, towards the lake.
constexpr double kLookLeft = 0.5;
// Where the sun stands in the late morning of midsummer, clockwise from north.
constexpr double kSunAzimuth = 125.0 * kPi / 180.0;
constexpr int kJpegQuality = 85;
// 96 dpi; left to QImage it would follow the screen and change the JPEG header.
constexpr int kDotsPerMetre = 3780;

// A value in [0, 1) fixed by n and salt: variety without a random generator.
double Pick(int n, uint32_t salt) {
    // Unsigned arithmetic wraps at 2^32 by definition, so the hash doesn't vary by platform.
    // Features keyed by the entry number use separate salts, such as 10 on for cloud centres and
    // 80 on for trees; a repeated pair would tie two features together.
    uint32_t x = static_cast<uint32_t>(n) * 0x9E3779B9u ^ salt * 0x85EBCA6Bu;
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x / 4294967296.0;
}

// Blends from a at t = 0 to b at t = 1; outside that range a channel could leave 0 to 255. Adding
// 0.5 makes the cast round: 70 towards 40 at t = 0.25 is 62.5, which becomes 63.
QColor Mix(const QColor& a, const QColor& b, double t) {
    auto channel = [t](int from, int to) { return static_cast<int>(from + (to - from) * t + 0.5); };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()),
                  channel(a.blue(), b.blue()), channel(a.alpha(), b.alpha()));
}

// Brings a difference of bearings to the short way round, -pi to pi: 350 degrees becomes -10.
// Without it a sun in view could count as far outside.
double WrapAngle(double a) { return std::remainder(a, 2 * kPi); }

struct View {
    // Only a reference, so the entry must outlive the View.
    const WalkEntry& entry;
    double direction;  // bearing of the picture's centre column
    double woods;      // 0 on the open shore, 1 high up in the forest

    // x = 0 lies 30 degrees left of the centre, x = 640 lies 30 degrees right. DrawSky places the
    // sun with the inverse of this formula, so the two must change together.
    double Bearing(double x) const { return direction + (x / kPictureWidth - 0.5) * kFieldOfView; }
};

// A ridge with a sharp top where sin(k b / 2 + c) crosses zero; whole k keep
// it the same after a full turn.
double Peak(double b, int k, double c) { return 1 - std::abs(std::sin(k * b / 2 + c)); }

// Mountain and hill outlines depend on the bearing only, so the same peaks
// come back into view as the walk turns.
double FarRidge(double b) {
    // Stays within 46 to 156 pixels: 55 less both sines, or plus all terms at their highest.
    return 55 + 50 * Peak(b, 3, 0.7) + 28 * Peak(b, 7, 2.1) + 14 * Peak(b, 13, 0.3) +
           6 * std::sin(29 * b + 1.1) + 3 * std::sin(53 * b);
}
double NearHills(double b) {
    // Stays within 9 to 59 pixels, so the hills never sink below the horizon and fit the 60 pixels
    // of the forest gradient.
    return 34 + 14 * std::sin(5 * b + 1.3) + 8 * std::sin(11 * b + 0.4) + 3 * std::sin(29 * b);
}

// Samples the height every 4 pixels, then closes the shape along the horizon. The width of 640 is
// a multiple of 4, so the last sample falls exactly on the right edge.
QPolygonF Outline(const View& view, double (*height)(double)) {
    QPolygonF outline;
    for (int x = 0; x <= kPictureWidth; x += 4)
        outline << QPointF(x, kHorizon - height(view.Bearing(x)));
    outline << QPointF(kPictureWidth, kHorizon) << QPointF(0, kHorizon);
    return outline;
}

void DrawSky(QPainter& p, const View& view) {
    const double t = view.entry.loopPhase;
    QLinearGradient sky(0, 0, 0, kHorizon);
    sky.setColorAt(0, Mix(QColor(70, 130, 200), QColor(40, 100, 190), t));
    sky.setColorAt(1, Mix(QColor(240, 214, 180), QColor(190, 215, 240), t));
    p.fillRect(QRectF(0, 0, kPictureWidth, kHorizon), sky);

    const double rel = WrapAngle(kSunAzimuth - view.direction);
    // The extra 0.2 radians are about 122 pixels, more than the glow's radius of 110, so the glow
    // slides in over the edge instead of appearing at once.
    if (std::abs(rel) < kFieldOfView / 2 + 0.2) {
        const QPointF sun(kPictureWidth / 2.0 + rel / kFieldOfView * kPictureWidth, 78);
        QRadialGradient glow(sun, 110);
        glow.setColorAt(0, QColor(255, 250, 225, 200));
        glow.setColorAt(1, QColor(255, 250, 225, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(sun, 110, 110);
        p.setBrush(QColor(255, 252, 235));
        p.drawEllipse(sun, 24, 24);
    }

    const int n = view.entry.number;
    // Pick stays below 1, so this gives 2 to 4 clouds.
    const int clouds = 2 + static_cast<int>(Pick(n, 1) * 3);
    p.setPen(Qt::NoPen);
    for (int c = 0; c < clouds; ++c) {
        const double cx = Pick(n, 10 + c) * kPictureWidth;
        const double cy = 40 + Pick(n, 20 + c) * 120;
        const double w = 50 + Pick(n, 30 + c) * 70;
        // One outline for all puffs, so the half-transparent white has no seams.
        QPainterPath cloud;
        for (int puff = 0; puff < 5; ++puff) {
            const double dx = (puff - 2) * w * 0.35;
            // For w = 100 the radii run 31, 38, 45, 38, 31 with centres 35 apart, so neighbouring
            // puffs overlap.
            const double r = w * (0.45 - 0.07 * std::abs(puff - 2));
            QPainterPath ellipse;
            ellipse.addEllipse(QPointF(cx + dx, cy - r * 0.3), r, r * 0.62);
            cloud = cloud.united(ellipse);
        }
        QLinearGradient shade(0, cy - w * 0.5, 0, cy + w * 0.3);
        shade.setColorAt(0, QColor(255, 255, 255, 230));
        shade.setColorAt(1, QColor(215, 222, 235, 230));
        p.setBrush(shade);
        p.drawPath(cloud);
    }
}

void DrawMountains(QPainter& p, const View& view) {
    const QPolygonF far = Outline(view, FarRidge);
    QLinearGradient rock(0, kHorizon - 180, 0, kHorizon);
    rock.setColorAt(0, QColor(120, 128, 150));
    rock.setColorAt(1, QColor(160, 170, 190));
    p.setPen(Qt::NoPen);
    p.setBrush(rock);
    p.drawPolygon(far);
    // The area above a jagged line, about 128 pixels over the horizon, becomes the clip. Painting
    // the same ridge again in white leaves snow only on summits past that line; a ridge of 110
    // stays bare.
    QPolygonF snowLine{QPointF(0, 0)};
    for (int x = 0; x <= kPictureWidth; x += 4)
        snowLine << QPointF(x, kHorizon - 128 + 5 * std::sin(x * 0.13) + 4 * std::sin(x * 0.37));
    snowLine << QPointF(kPictureWidth, 0);
    p.save();
    QPainterPath snow;
    snow.addPolygon(snowLine);
    p.setClipPath(snow);
    p.setBrush(QColor(245, 247, 252));
    p.drawPolygon(far);
    // Drops the clip; otherwise the hills and all later layers would be cut off at the snow line.
    p.restore();

    QLinearGradient forest(0, kHorizon - 60, 0, kHorizon);
    forest.setColorAt(0, QColor(52, 96, 64));
    forest.setColorAt(1, QColor(70, 112, 78));
    p.setBrush(forest);
    p.drawPolygon(Outline(view, NearHills));
    p.setBrush(QColor(44, 84, 56));
    // Firs 6 pixels wide stand side by side, their feet 2 pixels under the crest so that slopes
    // show no gap. Here the entry number is the salt, so their heights change from picture to
    // picture.
    for (int x = 2; x < kPictureWidth; x += 6) {
        const double top = kHorizon - NearHills(view.Bearing(x));
        const double h = 5 + 4 * Pick(x, view.entry.number);
        p.drawPolygon(
            QPolygonF{QPointF(x - 3, top + 2), QPointF(x + 3, top + 2), QPointF(x, top - h)});
    }
}

void DrawGround(QPainter& p, const View& view) {
    // 700 m gives 0, 800 m gives 0.5 and 900 m gives 1; the clamp keeps Mix within its range.
    const double high = std::clamp((view.entry.altitude - 700) / 200, 0.0, 1.0);
    QLinearGradient meadow(0, kHorizon, 0, kPictureHeight);
    meadow.setColorAt(0, Mix(QColor(130, 170, 100), QColor(160, 175, 95), high));
    meadow.setColorAt(1, Mix(QColor(60, 130, 50), QColor(110, 140, 45), high));
    p.setPen(Qt::NoPen);
    p.fillRect(QRectF(0, kHorizon, kPictureWidth, kPictureHeight - kHorizon), meadow);

    // The lake fills the left; how far it reaches changes as the shore winds.
    const double phase = 2 * kPi * view.entry.loopPhase;
    // Whole multiples of the phase bring the shore back to its first shape at the end of the loop.
    // It swings between 220 and 440 pixels, the depth between 60 and 110, or at most 80 where
    // woods is 1.
    const double shore = 330 + 110 * std::sin(2 * phase + 0.4);
    const double depth = 60 + 50 * (0.5 + 0.5 * std::cos(3 * phase)) * (1 - 0.6 * view.woods);
    QPainterPath lake(QPointF(0, kHorizon));
    lake.lineTo(shore + 40, kHorizon);
    lake.cubicTo(shore, kHorizon + depth * 0.3, shore * 0.6, kHorizon + depth, 0, kHorizon + depth);
    lake.closeSubpath();
    QLinearGradient water(0, kHorizon, 0, kHorizon + depth);
    water.setColorAt(0, QColor(150, 190, 220));
    water.setColorAt(1, QColor(40, 95, 140));
    p.setBrush(water);
    p.drawPath(lake);
    p.save();
    // The strokes are spread over a rectangle, but the lake narrows towards the front; the clip
    // cuts off what would land on the meadow.
    p.setClipPath(lake);
    p.setPen(QPen(QColor(255, 255, 255, 90), 1.5));
    for (int i = 0; i < 9; ++i) {
        const double y = kHorizon + 4 + Pick(view.entry.number, 40 + i) * depth;
        const double x = Pick(view.entry.number, 50 + i) * shore;
        p.drawLine(QPointF(x, y), QPointF(x + 20 + 30 * Pick(view.entry.number, 60 + i), y));
    }
    p.restore();

    QPainterPath path(QPointF(250, kPictureHeight));
    path.cubicTo(330, 420, 470, 370, 452, kHorizon + 26);
    path.lineTo(462, kHorizon + 26);
    path.cubicTo(500, 380, 420, 430, 440, kPictureHeight);
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(196, 172, 124));
    p.drawPath(path);
}

// Expects the pen to be off; base is the y of the foot. Tiers are painted upwards, each over the
// tip of the one below. At height 100 they start 12, 38 and 64 above the foot and the top reaches
// 114, so a tree stands taller than its height value.
void DrawPine(QPainter& p, double x, double base, double height) {
    const double w = height * 0.42;
    p.setBrush(QColor(92, 64, 40));
    p.drawRect(QRectF(x - w * 0.06, base - height * 0.18, w * 0.12, height * 0.18));
    for (int tier = 0; tier < 3; ++tier) {
        const double bottom = base - height * (0.12 + 0.26 * tier);
        const double top = bottom - height * 0.5;
        const double half = w * (0.5 - 0.12 * tier);
        p.setBrush(QColor(30 + 8 * tier, 80 + 10 * tier, 45 + 4 * tier));
        p.drawPolygon(
            QPolygonF{QPointF(x - half, bottom), QPointF(x + half, bottom), QPointF(x, top)});
    }
}

void DrawTrees(QPainter& p, const View& view) {
    const int n = view.entry.number;
    // Gives 3 to 5 trees where woods is 0 and 12 to 14 where it is 1.
    const int trees = 3 + static_cast<int>(view.woods * 9 + Pick(n, 70) * 3);
    struct Tree {
        double x, base;
    };
    std::vector<Tree> row;
    for (int i = 0; i < trees; ++i)
        row.push_back({480 + Pick(n, 80 + i) * 190, kHorizon + 12 + Pick(n, 100 + i) * 150});
    // Nearer trees last, so they stand in front.
    std::sort(row.begin(), row.end(), [](const Tree& a, const Tree& b) { return a.base < b.base; });
    p.setPen(Qt::NoPen);
    // Numbers the trees in sorted order, as the salt for their heights. A foot 100 pixels below
    // the horizon gives 140, scaled by 0.8 to 1.2.
    int tier = 0;
    for (const Tree& tree : row)
        DrawPine(p, tree.x, tree.base,
                 (30 + (tree.base - kHorizon) * 1.1) * (0.8 + 0.4 * Pick(n, 120 + tier++)));
}

// Expects seconds within one day, as the hours don't wrap at 24: 27600 gives 07:40:00.
QString TimeText(int secondsOfDay) {
    return QStringLiteral("%1:%2:%3")
        .arg(secondsOfDay / 3600, 2, 10, QChar('0'))
        .arg(secondsOfDay / 60 % 60, 2, 10, QChar('0'))
        .arg(secondsOfDay % 60, 2, 10, QChar('0'));
}

void DrawCaption(QPainter& p, const WalkEntry& e) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(15);
    p.setFont(font);
    const QString position = QStringLiteral("N %1°  E %2°  %3 m")
                                 .arg(e.north, 0, 'f', 5)
                                 .arg(e.east, 0, 'f', 5)
                                 .arg(static_cast<int>(e.altitude));
    // A dark copy one pixel down and to the right keeps the white text readable against a bright
    // sky.
    p.setPen(QColor(0, 0, 0, 160));
    p.drawText(QPointF(15, 25), position);
    p.setPen(Qt::white);
    p.drawText(QPointF(14, 24), position);

    const QRectF banner(0, kPictureHeight - 46, kPictureWidth, 46);
    p.fillRect(banner, QColor(0, 0, 0, 150));
    // The painter holds its own copy of the font, so these changes take effect only with the next
    // setFont.
    font.setPixelSize(22);
    font.setBold(true);
    p.setFont(font);
    const QRectF text = banner.adjusted(16, 0, -16, 0);
    p.drawText(
        text, Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("Eintrag %1 · %2").arg(e.number).arg(QString::fromLatin1(e.fileName)));
    p.drawText(text, Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("%1.%2.%3  %4 UTC")
                   .arg(kDateBytes[0], 2, 10, QChar('0'))
                   .arg(kDateBytes[1], 2, 10, QChar('0'))
                   .arg(kDateBytes[2], 2, 10, QChar('0'))
                   .arg(TimeText(e.secondsOfDay)));
}

}  // namespace

QImage DrawDemoScene(const WalkEntry& entry) {
    // A new QImage of a given size starts with undefined contents. Sky and meadow together fill
    // the whole picture; a gap between them would let leftover memory show and differ from run to
    // run.
    QImage image(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    image.setDotsPerMeterX(kDotsPerMetre);
    image.setDotsPerMeterY(kDotsPerMetre);
    // Bearings grow clockwise, so subtracting turns the view left, by about 29 degrees. The woods
    // value rises from 0 at 760 m to 1 at 860 m.
    const View view{entry, entry.heading - kLookLeft,
                    std::clamp((entry.altitude - 760) / 100, 0.0, 1.0)};
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    DrawSky(p, view);
    DrawMountains(p, view);
    DrawGround(p, view);
    DrawTrees(p, view);
    DrawCaption(p, entry);
    return image;
}

QByteArray EncodeDemoPicture(const QImage& image, PictureKind kind) {
    // The single-channel format is what yields one grey component. QImage shares its data until a
    // change, so setting the resolution on source leaves the caller's image alone.
    QImage source =
        kind == PictureKind::kGrayscale ? image.convertToFormat(QImage::Format_Grayscale8) : image;
    source.setDotsPerMeterX(kDotsPerMetre);
    source.setDotsPerMeterY(kDotsPerMetre);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kJpegQuality);
    writer.setProgressiveScanWrite(kind == PictureKind::kProgressive);
    if (!writer.write(source))
        throw std::runtime_error("JPEG encoding failed: " + writer.errorString().toStdString());
    return bytes;
}

}  // namespace gpscard::demo
