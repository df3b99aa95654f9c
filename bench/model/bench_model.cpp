// Parse time of a 500-item screen configuration and the cost of samePlaylist on it, the two steps every
// applied configuration goes through, and the whole road of a new configuration from the bytes of the
// server's answer to the record the player adopts: decoding, reading the answer, parsing, storing the copy
// for the next start, comparing with what is shown. Prints median and fastest of many rounds; asserts
// nothing.
#include "cache/StoredConfiguration.h"
#include "model/PlaylistComparison.h"
#include "model/ScreenConfig.h"
#include "server/ApiResponse.h"
#include "server/SyncAnswer.h"

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

constexpr int itemCount = 500;
constexpr int rounds = 200;

// A mix of what real playlists hold: pictures and videos under the various URL keys, web pages,
// announcements and split screens with zones.
Json playlistItem(int i)
{
    Json item = {{"id", 1000 + i}, {"title", "Item " + std::to_string(i)}, {"duration", 10 + i % 20}};
    switch (i % 6) {
    case 0:
        item["type"] = "image";
        item["media"] = {{"id", i},
                         {"file_url", "http://localhost:8000/media/posters/p" + std::to_string(i) + ".jpg"},
                         {"mime_type", "image/jpeg"}};
        break;
    case 1:
        item["type"] = "video";
        item["url"] = "/media/videos/clip " + std::to_string(i) + ".mp4";
        break;
    case 2:
        item["type"] = "website";
        item["custom_content"] = {{"url", "https://dashboard.example.org/board?id=" + std::to_string(i)},
                                  {"refresh_interval", 120}};
        break;
    case 3:
        item["type"] = "announcement";
        item["custom_content"] = {{"title", "إعلان رقم " + std::to_string(i)},
                                  {"body", "Opening hours change next week; see the front desk."},
                                  {"background_color", "#1d3557"},
                                  {"font_scale", 1.25}};
        break;
    case 4: {
        Json zones = Json::array();
        for (int z = 0; z < 3; ++z) {
            zones.push_back({{"id", i * 10 + z},
                             {"type", z == 2 ? "text" : "video"},
                             {"title", "Zone " + std::to_string(z)},
                             {"media",
                              {{"file_url", "/media/zones/z" + std::to_string(i * 10 + z) + ".mp4"},
                               {"thumbnail_url", "/media/thumbs/z" + std::to_string(i * 10 + z) + ".jpg"}}}});
        }
        item["type"] = "split_screen";
        item["custom_content"] = {{"layout", "split_3_main_side"}, {"zones", zones}};
        break;
    }
    default:
        item["type"] = "youtube";
        item["url"] = "https://www.youtube.com/watch?v=v" + std::to_string(i);
        break;
    }
    return item;
}

std::string configurationText()
{
    Json items = Json::array();
    for (int i = 0; i < itemCount; ++i) {
        items.push_back(playlistItem(i));
    }
    const Json configuration = {
        {"screen", {{"id", 31}, {"revision", 48}, {"name", "Lobby"}}},
        {"layout",
         {{"orientation", "landscape"}, {"background_color", "#0f172a"}, {"sync_interval_seconds", 5}}},
        {"clock", {{"enabled", true}, {"format", "24h"}}},
        {"ticker", {{"enabled", true}, {"text", "Welcome"}, {"font_size", 22}}},
        {"emergency", {{"is_active", false}}},
        {"playlist", {{"id", 7}, {"loop", true}, {"items", items}}},
        {"live_indicator", {{"enabled", false}}}};
    return configuration.dump();
}

void measure(const char* label, const std::function<void()>& step)
{
    std::vector<double> micros;
    micros.reserve(rounds);
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        step();
        const auto end = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    std::sort(micros.begin(), micros.end());
    std::printf("%-44s median %9.1f us   fastest %9.1f us\n", label, micros[micros.size() / 2],
                micros.front());
}

} // namespace

int main()
{
    const QString base = u"https://signage.example.com:8443"_s;
    const std::string text = configurationText();
    const Json json = Json::parse(text);
    std::printf("configuration: %d items, %zu bytes of JSON, %d rounds each\n", itemCount, text.size(),
                rounds);

    // Every result feeds `sink`, so no round can be optimised away.
    std::size_t sink = 0;
    measure("JSON text to ordered_json", [&] { sink += Json::parse(text).size(); });
    measure("parseScreenConfig", [&] { sink += parseScreenConfig(json, base).playlist()->items().size(); });
    measure("JSON text to ScreenConfig",
            [&] { sink += parseScreenConfig(Json::parse(text), base).playlist()->items().size(); });

    // Two separately parsed copies: equal, so the comparison walks every item.
    const std::optional<ScreenConfig> shown = parseScreenConfig(json, base);
    const ScreenConfig next = parseScreenConfig(json, base);
    bool same = false;
    measure("samePlaylist (unchanged, full walk)", [&] { same = samePlaylist(shown, next); });
    std::printf("samePlaylist result: %s (%zu items parsed in all)\n", same ? "same" : "changed", sink);

    // The sync answer as the server sends it; the stored copy goes to a throw-away directory.
    const std::string answerText =
        "{\"success\":true,\"data\":{\"revision\":48,\"configuration\":" + text + "}}";
    const QByteArray answerBytes = QByteArray::fromStdString(answerText);
    QTemporaryDir directory;
    StoredConfiguration stored([&directory] { return directory.path(); });
    std::optional<ScreenConfig> adopted = shown;
    measure("answer bytes to adopted configuration", [&] {
        ApiResponse response;
        response.statusCode = 200;
        response.body = ApiResponse::decodeJson(answerBytes);
        const SyncAnswer answer = SyncAnswer::read(response);
        ScreenConfig config = parseScreenConfig(*answer.configuration, base);
        stored.save(*answer.configuration);
        same = samePlaylist(adopted, config);
        adopted = std::move(config);
    });
    std::printf("target for the whole road: at most 5000 us\n");
    return 0;
}
