/*
 * Checks how LogoutResponse converts to and from JSON. Encoding leaves out an absent message.
 * Decoding accepts only an object whose fields have the expected types; any other input throws a
 * NetworkError of kind DecodingError.
 */
#include "core/auth/LogoutResponse.h"
#include "core/backend/NetworkError.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace brevilox {
namespace {

TEST(LogoutResponseTest, AnAbsentMessageIsLeftOutWhenEncoded)
{
    // The initializer is success, message and timestamp. With no message, the encoded object has
    // two keys rather than a null "message".
    EXPECT_EQ(LogoutResponse({true, std::nullopt, QStringLiteral("t")}).toJson(),
              (QJsonObject{{"success", true}, {"timestamp", "t"}}));
    EXPECT_EQ(LogoutResponse({false, QStringLiteral("bye"), QStringLiteral("t")}).toJson(),
              (QJsonObject{{"success", false}, {"message", "bye"}, {"timestamp", "t"}}));
}

TEST(LogoutResponseTest, DecodesStrictly)
{
    // A null message decodes as absent, and an unknown key such as "extra" is ignored rather than
    // rejected.
    const LogoutResponse decoded =
        LogoutResponse::decode(R"({"success":true,"message":null,"timestamp":"t","extra":1})");
    EXPECT_EQ(decoded, (LogoutResponse{true, std::nullopt, QStringLiteral("t")}));

    // Each input breaks one rule: a missing, null or string success, a numeric timestamp, a
    // boolean message, or a top-level array or scalar.
    for (const QByteArray &data : {QByteArray(R"({"timestamp":"t"})"), QByteArray(R"({"success":null,"timestamp":"t"})"),
                                  QByteArray(R"({"success":"true","timestamp":"t"})"),
                                  QByteArray(R"({"success":true,"timestamp":1})"),
                                  QByteArray(R"({"success":true,"timestamp":"t","message":false})"),
                                  QByteArray(R"([true])"), QByteArray("true")}) {
        try {
            LogoutResponse::decode(data);
            ADD_FAILURE() << data.toStdString() << " decoded";
        } catch (const NetworkError &error) {
            EXPECT_EQ(error.kind(), NetworkError::Kind::DecodingError) << data.toStdString();
        }
    }
}

} // namespace
} // namespace brevilox
