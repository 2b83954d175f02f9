#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace brevilox::setupPages {

// The pages that only show what they are given. Each is a centred column with fixed gaps.
QWidget *welcome(QWidget *parent = nullptr);
// The confirmation after a sign-in or after the permission was granted.
QWidget *done(const QString &title, const QString &subtitle, QWidget *parent = nullptr);
// A tutorial step ("01 / 02") with its picture at the bottom (the page takes it over).
QWidget *tutorial(int number, const QString &title, const QString &line, QWidget *picture, QWidget *parent = nullptr);
QWidget *allSet(std::function<void()> openSettings, QWidget *parent = nullptr);

} // namespace brevilox::setupPages
