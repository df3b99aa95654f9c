// Input: the body of a server answer, as the API client decodes it and the error details show it.
#include "screens/ErrorDetails.h"
#include "server/ApiResponse.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ApiResponse response;
    response.statusCode = 422;
    response.rawBody = bytes;
    response.body = ApiResponse::decodeJson(bytes);
    if (response.body) {
        // What was accepted can be written back and reads the same.
        const std::string text =
            response.body->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        const auto again = ApiResponse::decodeJson(QByteArray::fromStdString(text));
        check(again.has_value() && *again == *response.body);
    }

    RequestFailure failure;
    failure.kind = RequestFailureKind::errorStatus;
    failure.method = QStringLiteral("POST");
    failure.url = QUrl(QStringLiteral("http://127.0.0.1:8787/api/v1/device/pair"));
    failure.response = response;
    const QString details = ErrorDetails(failure).technicalText();
    check(details.contains(QStringLiteral("Status Code: 422\n")));
    check(details.contains(QStringLiteral("Response Data: ")) == response.hasBody());
    check(details.size() <= ErrorDetails::kMaxResponseDataChars + 200);
    return 0;
}
