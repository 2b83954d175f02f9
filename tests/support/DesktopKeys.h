#pragma once

// Keys as the user types them on the desktop session (XTest, through xdotool), and the widgets they
// reach named for failure messages.
#include "support/TargetAppProcess.h"

#include <QAbstractButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace brevilox::test {

// Runs xdotool, whose keys and clicks arrive as a user's do; true when it exited with 0.
inline bool xdotool(const QStringList &arguments)
{
    return TargetAppProcess::run(QStringLiteral("xdotool"), arguments);
}

// A key as the user types it, with whatever modifiers the session holds let go for it. The program
// gets it a moment later: wait for what it should do.
inline void pressKey(const QString &name)
{
    ASSERT_TRUE(xdotool({"key", "--clearmodifiers", name}));
}

// A key, then a moment for the X server to hand it over: for reading the focus after each step of a
// walk, or for checking that the key changed nothing.
inline void key(const QString &name, int settleMs = 60)
{
    pressKey(name);
    QTest::qWait(settleMs);
}

// A widget as a failure message names it: its class, its accessible name (a button's text when it
// has none) and its object name when it has one.
inline QString describe(const QWidget *widget)
{
    if (!widget) {
        return QStringLiteral("(none)");
    }
    QString name = widget->accessibleName();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget); button && name.isEmpty()) {
        name = button->text();
    }
    QString text = QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + name;
    if (!widget->objectName().isEmpty()) {
        text += QStringLiteral(" #") + widget->objectName();
    }
    return text;
}

// The same with where the widget sits in its window, for telling apart controls of one name. Not
// for comparing walks: a layout still settling moves them.
inline QString describeAt(const QWidget *widget)
{
    if (!widget) {
        return describe(widget);
    }
    const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
    return describe(widget) + QStringLiteral(" @%1,%2").arg(at.x()).arg(at.y());
}

} // namespace brevilox::test
