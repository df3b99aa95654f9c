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
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

constexpr int itemCount = 500;

// A mix of what real playlists hold: pictures and videos under the various URL keys, web pages,
// announcements and split screens with zones.
Json playlistItem(int i)
{
    // The numbers follow from i alone, so two runs build the same text. Durations go from 10 to
    // 29: item 25 gets id 1025 and duration 15.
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
        // A path without a host and with a space in it, unlike the absolute address of the image
        // case.
        item["url"] = "/media/videos/clip " + std::to_string(i) + ".mp4";
        break;
    case 2:
        item["type"] = "website";
        item["custom_content"] = {{"url", "https://dashboard.example.org/board?id=" + std::to_string(i)},
                                  {"refresh_interval", 120}};
        break;
    case 3:
        item["type"] = "announcement";
        // nlohmann's dump() writes non-ASCII text as UTF-8 unless told to escape it, so the parser
        // also meets multi-byte characters.
        item["custom_content"] = {{"title", "إعلان رقم " + std::to_string(i)},
                                  {"body", "Opening hours change next week; see the front desk."},
                                  {"background_color", "#1d3557"},
                                  {"font_scale", 1.25}};
        break;
    // The braces give zones a scope of its own; without them the jump to default would cross its
    // initialisation, which C++ rejects.
    case 4: {
        Json zones = Json::array();
        for (int z = 0; z < 3; ++z) {
            // Ids stay distinct across items because z is below 10: item 4 gives 40, 41 and 42,
            // item 10 gives 100, 101 and 102.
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

std::string configurationText(int revision)
{
    Json items = Json::array();
    for (int i = 0; i < itemCount; ++i) {
        items.push_back(playlistItem(i));
    }
    const Json configuration = {
        {"screen", {{"id", 31}, {"revision", revision}, {"name", "Lobby"}}},
        {"layout",
         {{"orientation", "landscape"}, {"background_color", "#0f172a"}, {"sync_interval_seconds", 5}}},
        {"clock", {{"enabled", true}, {"format", "24h"}}},
        {"ticker", {{"enabled", true}, {"text", "Welcome"}, {"font_size", 22}}},
        {"emergency", {{"is_active", false}}},
        {"playlist", {{"id", 7}, {"loop", true}, {"items", items}}},
        {"live_indicator", {{"enabled", false}}}};
    return configuration.dump();
}

int rounds = 200;

void measure(const char* label, const std::function<void()>& step)
{
    std::vector<double> micros;
    micros.reserve(std::size_t(rounds));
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

// The sync answer as the server sends it.
QByteArray answerBytes(const std::string& configurationText, int revision)
{
    return QByteArray::fromStdString("{\"success\":true,\"data\":{\"revision\":" + std::to_string(revision) +
                                     ",\"configuration\":" + configurationText + "}}");
}

// What the player does with a downloaded configuration, in its order: true when the playlist is the one
// shown. Not inlined, so that callgrind can count it by name.
[[gnu::noinline]] bool adoptAnswer(const QByteArray& bytes, const QString& base, StoredConfiguration& stored,
                                   std::optional<ScreenConfig>& adopted)
{
    ApiResponse response;
    response.statusCode = 200;
    response.body = ApiResponse::decodeJson(bytes);
    const SyncAnswer answer = SyncAnswer::read(response);
    ScreenConfig config = parseScreenConfig(*answer.configuration, base);
    stored.save(*answer.configuration);
    const bool same = samePlaylist(adopted, config);
    adopted = std::move(config);
    return same;
}

// The same answer again: the stored copy is already that text.
[[gnu::noinline]] bool roadStoreSkipped(const QByteArray& bytes, const QString& base,
                                        StoredConfiguration& stored, std::optional<ScreenConfig>& adopted)
{
    return adoptAnswer(bytes, base, stored, adopted);
}

// A new revision of the same playlist, as a sync usually brings: the stored copy is rewritten. Takes
// both answers, so that the compiler cannot fold it into the road above.
[[gnu::noinline]] bool roadStoreWritten(const std::array<QByteArray, 2>& answers, int round,
                                        const QString& base, StoredConfiguration& stored,
                                        std::optional<ScreenConfig>& adopted)
{
    return adoptAnswer(answers.at(std::size_t(round % 2)), base, stored, adopted);
}

} // namespace

int main(int argc, char** argv)
{
    // --road-only [ROUNDS]: only the two roads, for callgrind (bench/model/callgrind-road.sh).
    const bool roadOnly = argc > 1 && std::string(argv[1]) == "--road-only";
    if (roadOnly)
        rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    const QString base = u"https://signage.example.com:8443"_s;
    const std::string text = configurationText(48);
    const Json json = Json::parse(text);
    std::printf("configuration: %d items, %zu bytes of JSON, %d rounds each\n", itemCount, text.size(),
                rounds);

    // Every result feeds `sink`, so no round can be optimised away.
    std::size_t sink = 0;
    const std::optional<ScreenConfig> shown = parseScreenConfig(json, base);
    bool same = false;
    if (!roadOnly) {
        measure("JSON text to ordered_json", [&] { sink += Json::parse(text).size(); });
        measure("parseScreenConfig",
                [&] { sink += parseScreenConfig(json, base).playlist()->items().size(); });
        measure("JSON text to ScreenConfig",
                [&] { sink += parseScreenConfig(Json::parse(text), base).playlist()->items().size(); });

        // Two separately parsed copies: equal, so the comparison walks every item.
        const ScreenConfig next = parseScreenConfig(json, base);
        measure("samePlaylist (unchanged, full walk)", [&] { same = samePlaylist(shown, next); });
        std::printf("samePlaylist result: %s (%zu items parsed in all)\n", same ? "same" : "changed", sink);
    }

    // The stored copy goes to a throw-away directory.
    const QByteArray answer = answerBytes(text, 48);
    const std::array<QByteArray, 2> revisions = {answerBytes(configurationText(49), 49),
                                                 answerBytes(configurationText(50), 50)};
    QTemporaryDir directory;
    StoredConfiguration stored([&directory] { return directory.path(); },
                               [] {
                                   return StoredConfiguration::Owner{
                                       QStringLiteral("https://signage.example.com"),
                                       QStringLiteral("bench-device-token")};
                               });
    std::optional<ScreenConfig> adopted = shown;
    int sameCount = 0;
    stored.save(json);
    measure("answer to adopted, same text (store skipped)",
            [&] { sameCount += roadStoreSkipped(answer, base, stored, adopted); });
    int round = 0;
    measure("answer to adopted, new revision (stored)",
            [&] { sameCount += roadStoreWritten(revisions, round++, base, stored, adopted); });
    std::printf("same playlist in %d of %d roads\n", sameCount, 2 * rounds);
    std::printf("target for the whole road: at most 5000 us\n");
    return 0;
}
