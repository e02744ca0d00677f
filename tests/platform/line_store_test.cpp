#include "platform/core/line_store.h"

#include <gtest/gtest.h>

namespace gpscard {
namespace {

TEST(LineStoreTest, KeepsEachLineAndTheFileText) {
    LineStore store;
    store.Append("Ordnername: BILDER");
    store.Append("");
    store.Append(QByteArray("Position Nord 48\xB0"));
    ASSERT_EQ(store.Count(), 3);
    EXPECT_EQ(store.Line(0), "Ordnername: BILDER");
    EXPECT_EQ(store.Line(1), "");
    EXPECT_EQ(store.Line(2), QByteArray("Position Nord 48\xB0"));
    EXPECT_EQ(store.TextCrLf(), QByteArray("Ordnername: BILDER\r\n\r\nPosition Nord 48\xB0\r\n"));
    EXPECT_EQ(store.ToList(), (QByteArrayList{"Ordnername: BILDER", "", "Position Nord 48\xB0"}));
}

TEST(LineStoreTest, ALineMayHoldCrLfAndZeroBytes) {
    LineStore store;
    const QByteArray odd("a\r\nb\0c", 6);
    store.Append(odd);
    store.Append("next");
    EXPECT_EQ(store.Line(0), odd);
    EXPECT_EQ(store.Line(1), "next");
}

TEST(LineStoreTest, EmptyGivesNoBytesAndClearStartsAgain) {
    LineStore store;
    EXPECT_TRUE(store.IsEmpty());
    EXPECT_TRUE(store.TextCrLf().isEmpty());
    for (int i = 0; i < 1000; ++i) store.Append("Zeile " + QByteArray::number(i));
    EXPECT_EQ(store.Line(999), "Zeile 999");
    store.Clear();
    EXPECT_EQ(store.Count(), 0);
    EXPECT_TRUE(store.TextCrLf().isEmpty());
    store.Append("neu");
    EXPECT_EQ(store.TextCrLf(), "neu\r\n");
}

}  // namespace
}  // namespace gpscard
