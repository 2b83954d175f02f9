/*
 * Checks that DeferredWidget calls its builder only on the first show of its window, holds no
 * content before that, and shows what the builder returned.
 */
#include "shell/settings/DeferredWidget.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace brevilox {
namespace {

TEST(DeferredWidgetTest, BuildsOnTheFirstShowOnlyAndShowsWhatItBuilt)
{
    int builds = 0;
    QWidget window;
    auto *deferred = new DeferredWidget([&]() -> QWidget * {
        ++builds;
        return new QLabel(QStringLiteral("built"));
    }, &window);
    EXPECT_EQ(builds, 0);
    EXPECT_EQ(deferred->content(), nullptr);

    window.show();
    EXPECT_EQ(builds, 1);
    ASSERT_NE(deferred->content(), nullptr);
    EXPECT_TRUE(deferred->content()->isVisible());

    window.hide();
    window.show();
    EXPECT_EQ(builds, 1);
}

} // namespace
} // namespace brevilox
