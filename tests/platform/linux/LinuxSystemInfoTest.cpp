/*
 * Checks that the system information reader takes the hardware model from a firmware product-name
 * file and the OS name and version from an os-release file, both paths given to its constructor.
 */
#include "platform/linux/LinuxSystemInfo.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace brevilox;

namespace {
// ASSERT here only returns from this helper, so a failed open leaves the test running with a
// missing file.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
} // namespace

TEST(LinuxSystemInfo, ReadsFirmwareModelAndOsRelease)
{
    QTemporaryDir dir;
    write(dir.filePath("product_name"), "Latitude 7440\n");
    write(dir.filePath("os-release"), "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                                      "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nID=debian\n");
    LinuxSystemInfo info(dir.filePath("product_name"), dir.filePath("os-release"));
    EXPECT_EQ(info.hardwareModel(), "Latitude 7440");
    // NAME is used, not PRETTY_NAME, and the quotes are stripped; the version comes from
    // VERSION_ID.
    EXPECT_EQ(info.osName(), "Debian GNU/Linux");
    EXPECT_EQ(info.osVersion(), "12");
    // The kernel version comes from neither file, so only its presence is checked.
    EXPECT_FALSE(info.kernelVersion().isEmpty());
}

TEST(LinuxSystemInfo, MissingFilesGiveEmptyValues)
{
    // Missing files give empty strings rather than a failure.
    LinuxSystemInfo info("/nonexistent/product_name", "/nonexistent/os-release");
    EXPECT_EQ(info.hardwareModel(), "");
    EXPECT_EQ(info.osName(), "");
    EXPECT_EQ(info.osVersion(), "");
}
