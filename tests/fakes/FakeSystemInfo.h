/*
 * Returns the four strings a test assigns, unchanged; each is empty until set.
 */
#pragma once

#include "platform/SystemInfo.h"

namespace brevilox::test {

struct FakeSystemInfo final : SystemInfo {
    QString model;
    QString name;
    QString version;
    QString kernel;

    QString hardwareModel() const override { return model; }
    QString osName() const override { return name; }
    QString osVersion() const override { return version; }
    QString kernelVersion() const override { return kernel; }
};

} // namespace brevilox::test
