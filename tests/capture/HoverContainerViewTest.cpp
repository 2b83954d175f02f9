/*
 * Tests HoverContainerView by sending it enter and leave events directly. Each event should become
 * one hoverChanged report, true on enter and false on leave, even while the window is not active.
 * The view must also cope with no receiver at all and with a receiver that disconnects itself
 * during the call.
 */
#include "capture/HoverContainerView.h"

#include <QEnterEvent>
#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace brevilox;

namespace {

void sendEnter(QWidget &widget)
{
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(105, 105));
    QCoreApplication::sendEvent(&widget, &enter);
}

void sendLeave(QWidget &widget)
{
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&widget, &leave);
}

} // namespace

// Our window is never active here (offscreen, nothing activated): the reports still arrive.
TEST(HoverContainerViewTest, ReportsEnterAndLeaveWhileInactive)
{
    HoverContainerView view(QRect(100, 100, 32, 32));
    view.show();
    ASSERT_FALSE(view.isActiveWindow());
    EXPECT_EQ(view.geometry(), QRect(100, 100, 32, 32));

    QList<bool> reports;
    QObject::connect(&view, &HoverContainerView::hoverChanged, [&reports](bool entered) { reports << entered; });
    sendEnter(view);
    sendLeave(view);
    sendEnter(view);
    // One report per event, in the order the events were sent.
    EXPECT_EQ(reports, (QList<bool>{true, false, true}));
}

TEST(HoverContainerViewTest, WithoutHandlerIgnoresThePointer)
{
    HoverContainerView view(QRect(0, 0, 32, 32));
    view.show();
    sendEnter(view);
    sendLeave(view);

    // A receiver that disconnects itself while it runs is safe.
    int calls = 0;
    QMetaObject::Connection connection;
    connection = QObject::connect(&view, &HoverContainerView::hoverChanged, [&](bool) {
        ++calls;
        QObject::disconnect(connection);
    });
    sendEnter(view);
    sendLeave(view);
    // The receiver ran for the enter only: it disconnected itself there, so the leave reached
    // nobody.
    EXPECT_EQ(calls, 1);
}
