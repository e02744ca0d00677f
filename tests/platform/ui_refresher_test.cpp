#include <gtest/gtest.h>

#include <QLineEdit>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "platform/widgets/controls.h"

namespace gpscard {
namespace {

class NoGuard : public EventGuard {
public:
    void RunUserEvent(const std::function<void()>& action) override { action(); }
};

struct Pace {
    qint64 nsPerChange;
    int changes;
};

// Changes at a steady pace on a clock the test moves: the widget must catch
// up within the repaint interval plus about one clock reading, and the
// clock must be read once per budget of changes, not once per change.
class UiRefresherPaceTest : public ::testing::TestWithParam<Pace> {};

TEST_P(UiRefresherPaceTest, RepaintsOnTimeAndReadsTheClockOncePerBudget) {
    const Pace pace = GetParam();
    qint64 now = 0;
    int readings = 0;
    UiRefresher refresher([&] {
        ++readings;
        return now;
    });
    QWidget parent;
    NoGuard guard;
    TEdit edit(ControlContext{&parent, &guard, &refresher}, QString());
    auto* line = static_cast<QLineEdit*>(edit.widget());

    std::vector<qint64> repaints;
    const int readingsAtStart = readings;
    for (int i = 1; i <= pace.changes; ++i) {
        now += pace.nsPerChange;
        const QString text = QString::number(i);
        edit.SetText(text);
        if (line->text() == text) repaints.push_back(now);
    }
    const int changeReadings = readings - readingsAtStart - static_cast<int>(repaints.size());

    const qint64 lateness =
        UiRefresher::kRepaintIntervalNs + UiRefresher::kReadingIntervalNs + 2 * pace.nsPerChange;
    ASSERT_GE(repaints.size(), 2u);
    EXPECT_LE(repaints.front(), lateness);
    for (size_t k = 1; k < repaints.size(); ++k) {
        const qint64 gap = repaints[k] - repaints[k - 1];
        EXPECT_GE(gap, UiRefresher::kRepaintIntervalNs) << k;
        EXPECT_LE(gap, lateness) << k;
    }
    const int budget = static_cast<int>(std::clamp<qint64>(
        UiRefresher::kReadingIntervalNs / pace.nsPerChange, 1, UiRefresher::kMaxChangesPerReading));
    // A few readings while the budget finds the pace.
    EXPECT_LE(changeReadings, pace.changes / budget + 4);
}

INSTANTIATE_TEST_SUITE_P(Paces, UiRefresherPaceTest,
                         ::testing::Values(Pace{500, 400'000}, Pace{20'000, 10'000},
                                           Pace{3'000'000, 100}));

}  // namespace
}  // namespace gpscard
