/*
 * Tests DeviceManager and BackendRequest::make. DeviceManager gives a device ID kept in the
 * SettingsStore, model and OS text derived from a FakeSystemInfo, and an app version from
 * AppConfig. make combines these with a bearer token into a QNetworkRequest. It rejects backend
 * addresses that are neither HTTPS nor loopback with a NetworkError of kind InvalidURL. The
 * fixture shares one temporary settings file, so managers within a test see the same stored ID.
 */
#include "core/backend/BackendRequest.h"
#include "core/backend/DeviceManager.h"
#include "core/backend/NetworkError.h"
#include "fakes/FakeSystemInfo.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace brevilox;
using test::FakeSystemInfo;

namespace {

class DeviceManagerTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    SettingsStore store{dir.filePath("group.json")};
    FakeSystemInfo system;
};

} // namespace

TEST_F(DeviceManagerTest, DeviceIdIsAnUpperCaseUuidCreatedOnceAndKept)
{
    QString first;
    {
        DeviceManager device(store, system, AppConfig::defaults());
        first = device.deviceId();
        EXPECT_EQ(device.deviceId(), first);
    }
    // 36 characters are 32 upper-case hex digits in groups of 8-4-4-4-12 joined by four hyphens.
    EXPECT_EQ(first.size(), 36);
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$").match(first).hasMatch());

    // A new SettingsStore on the same file stands for a later run. The ID matches because it is
    // read back, not created again.
    SettingsStore reopened(dir.filePath("group.json")); // a later run
    DeviceManager later(reopened, system, AppConfig::defaults());
    EXPECT_EQ(later.deviceId(), first);
}

TEST_F(DeviceManagerTest, ModelAndOsVersionFallBacks)
{
    struct Case {
        QString model, name, version, kernel;
        QString expectedModel, expectedOs;
    };
    const Case cases[] = {
        {"ThinkPad X1", "Debian GNU/Linux", "12", "6.1.0-18-amd64", "ThinkPad X1", "Debian GNU/Linux 12.0.0"},
        {"  ", "Ubuntu", "24.04", "", "Linux", "Ubuntu 24.04.0"},
        {"", "", "", "6.1.0-18-amd64", "Linux", "Linux 6.1.0"},
        {"", "Arch Linux", "", "6.7.2-arch1", "Linux", "Arch Linux 6.7.2"},
        {"", "Fedora", "39.1.2.7", "", "Linux", "Fedora 39.1.2"},
        {"", "", "rolling", "", "Linux", "Linux 0.0.0"},
    };
    for (const Case &c : cases) {
        system.model = c.model;
        system.name = c.name;
        system.version = c.version;
        system.kernel = c.kernel;
        DeviceManager device(store, system, AppConfig::defaults());
        EXPECT_EQ(device.deviceModel(), c.expectedModel);
        EXPECT_EQ(device.osVersion(), c.expectedOs);
    }
}

TEST_F(DeviceManagerTest, AppVersionFallsBackWhenTheBuildHasNoVersion)
{
    AppConfig config;
    DeviceManager bare(store, system, config);
    // A default-constructed AppConfig has no version, so "1.0.0" and build "1" fill in, formatted
    // as "version (build)".
    EXPECT_EQ(bare.appVersion(), "1.0.0 (1)");

    config.shortVersion = "2.3.4";
    config.buildNumber = "77";
    DeviceManager versioned(store, system, config);
    EXPECT_EQ(versioned.appVersion(), "2.3.4 (77)");
}

TEST_F(DeviceManagerTest, RequestShapeCarriesTokenDeviceHeadersAndBuildNumberOnlyWhenKnown)
{
    // The CR LF is expected to come out as two spaces in X-Device-Model, keeping the header on one
    // line.
    system.model = "Box\r\nX-Injected: 1"; // firmware text must not split the request
    system.name = "Debian GNU/Linux";
    system.version = "12";
    AppConfig config;
    config.backendBaseURL = "https://api.example.com/v1";
    config.shortVersion = "1.2.0";
    config.buildNumber = "42";
    DeviceManager device(store, system, config);

    const QNetworkRequest request = BackendRequest::make(config, device, "/processText", "tok en");
    EXPECT_EQ(request.url(), QUrl("https://api.example.com/v1/processText"));
    EXPECT_EQ(request.rawHeader("Content-Type"), "application/json");
    EXPECT_EQ(request.rawHeader("Authorization"), "Bearer tok en");
    EXPECT_EQ(request.rawHeader("X-Device-ID"), device.deviceId().toUtf8());
    EXPECT_EQ(request.rawHeader("X-App-Version"), "1.2.0 (42)");
    EXPECT_EQ(request.rawHeader("X-OS-Version"), "Debian GNU/Linux 12.0.0");
    EXPECT_EQ(request.rawHeader("X-Device-Model"), "Box  X-Injected: 1");
    EXPECT_EQ(request.rawHeader("X-Build-Number"), "42");
    // Redirects are set to manual, so the request with its Authorization header is not re-sent to
    // another location.
    EXPECT_EQ(request.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
              int(QNetworkRequest::ManualRedirectPolicy));

    // Without a build number, X-Build-Number is left out entirely rather than sent empty.
    config.buildNumber.reset();
    DeviceManager noBuild(store, system, config);
    EXPECT_FALSE(BackendRequest::make(config, noBuild, "/processText", "t").hasRawHeader("X-Build-Number"));
}

TEST_F(DeviceManagerTest, OnlyHttpsOrLoopbackBackendsGetARequest)
{
    struct Case {
        const char *base;
        bool accepted;
    };
    const Case cases[] = {
        {"https://api.example.com", true},
        {"http://127.0.0.1:8080", true},
        {"http://127.3.2.1", true},
        {"http://localhost:5000", true},
        {"http://[::1]:5000", true},
        {"http://api.example.com", false},
        {"http://127.0.0.1.example.com", false},
        {"ftp://api.example.com", false},
        {"https://user:pw@api.example.com", false},
        {"", false},
        {"not a url", false},
    };
    DeviceManager device(store, system, AppConfig::defaults());
    for (const Case &c : cases) {
        AppConfig config;
        config.backendBaseURL = c.base;
        bool accepted = true;
        try {
            BackendRequest::make(config, device, "/processText", "t");
        } catch (const NetworkError &error) {
            accepted = false;
            EXPECT_EQ(error.kind(), NetworkError::Kind::InvalidURL);
        }
        EXPECT_EQ(accepted, c.accepted) << c.base;
    }
}
