#include "SampleContent.h"

#include "ManagementSimulator.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

using nlohmann::ordered_json;

QByteArray SampleContent::generatedImage(int index, const QSize& size, const char* format)
{
    static const QColor palette[][2] = {
        {QColor(0x1e, 0x3a, 0x8a), QColor(0x06, 0xb6, 0xd4)},
        {QColor(0x7c, 0x2d, 0x12), QColor(0xf5, 0x9e, 0x0b)},
        {QColor(0x14, 0x53, 0x2d), QColor(0x84, 0xcc, 0x16)},
        {QColor(0x58, 0x1c, 0x87), QColor(0xec, 0x48, 0x99)},
    };
    const auto& colours = palette[index % 4];

    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, colours[0]);
    gradient.setColorAt(1, colours[1]);
    painter.fillRect(image.rect(), gradient);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 40));
    const int unit = size.height() / 6;
    painter.drawEllipse(QPoint(size.width() / 5, size.height() / 3), unit * 2, unit * 2);
    painter.drawRoundedRect(QRect(size.width() * 3 / 5, size.height() / 2, unit * 3, unit * 2), unit / 4,
                            unit / 4);
    painter.setBrush(QColor(255, 255, 255, 25));
    painter.drawEllipse(QPoint(size.width() * 4 / 5, size.height() / 5), unit, unit);

    QFont font = painter.font();
    font.setPixelSize(unit);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Sample %1").arg(index + 1));
    font.setPixelSize(unit / 3);
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(
        image.rect().adjusted(0, 0, 0, -unit / 2), Qt::AlignHCenter | Qt::AlignBottom,
        QStringLiteral("Velquor management simulator · %1×%2").arg(size.width()).arg(size.height()));
    painter.end();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 85);
    return bytes;
}

ordered_json SampleContent::screenConfiguration(int revision, const QStringList& imagePaths,
                                                const QString& videoPath)
{
    ordered_json items = ordered_json::array();
    int id = 1;
    for (const QString& path : imagePaths) {
        const bool jpeg = path.endsWith(u".jpg");
        items.push_back(
            {{"id", id},
             {"type", "image"},
             {"title", QStringLiteral("Sample %1").arg(id).toStdString()},
             {"duration", 8},
             {"media",
              {{"file_url", path.toStdString()}, {"mime_type", jpeg ? "image/jpeg" : "image/png"}}}});
        ++id;
    }
    if (!videoPath.isEmpty()) {
        items.push_back({{"id", id++},
                         {"type", "video"},
                         {"title", "Sample video"},
                         {"duration", 5},
                         {"media", {{"file_url", videoPath.toStdString()}, {"mime_type", "video/mp4"}}}});
    }
    // A web page served by the simulator itself (the demo never needs the internet) and one given as
    // HTML in the item.
    items.push_back({{"id", id++},
                     {"type", "website"},
                     {"title", "Sample web page"},
                     {"duration", 10},
                     {"url", kWebPagePath.toStdString()}});
    items.push_back(
        {{"id", id++},
         {"type", "html"},
         {"title", "Sample HTML"},
         {"duration", 8},
         {"custom_content",
          {{"content",
            webPage(QStringLiteral("HTML في عنصر القائمة"), QStringLiteral("#7c2d12")).toStdString()}}}});
    // A split screen of every kind of zone: picture, video (when there is one), text and web.
    ordered_json zones = ordered_json::array();
    zones.push_back(
        {{"id", 1}, {"type", "image"}, {"title", "صورة"}, {"url", imagePaths.value(0).toStdString()}});
    if (!videoPath.isEmpty())
        zones.push_back({{"id", 2}, {"type", "video"}, {"title", "فيديو"}, {"url", videoPath.toStdString()}});
    zones.push_back({{"id", 3},
                     {"type", "text"},
                     {"title", "نص"},
                     {"custom_content", {{"title", "شاشة مقسّمة"}, {"body", "أربعة أجزاء في وقت واحد"}}}});
    zones.push_back({{"id", 4}, {"type", "website"}, {"title", "صفحة"}, {"url", kWebPagePath.toStdString()}});
    items.push_back({{"id", id++},
                     {"type", "split_screen"},
                     {"title", "Sample split screen"},
                     {"duration", 12},
                     {"custom_content", {{"layout", "split_4_grid"}, {"zones", zones}}}});
    items.push_back({{"id", id++},
                     {"type", "announcement"},
                     {"title", "Welcome"},
                     {"duration", 10},
                     {"custom_content",
                      {{"title", "أهلاً بكم"},
                       {"body", "هذا عرض تجريبي يقدّمه محاكي خادم الإدارة على هذا الجهاز."},
                       {"badge_text", "إعلان وتنبيه"},
                       {"badge_color", "#4F46E5"},
                       {"icon", "info"}}}});

    return {
        {"screen",
         {{"id", 1},
          {"uuid", "7d1c5e20-4b8a-4f0e-9c3d-5a6b7c8d9e0f"},
          {"name", "Simulator lobby"},
          {"revision", revision}}},
        {"layout",
         {{"orientation", "landscape"}, {"background_color", "#0f172a"}, {"sync_interval_seconds", 5}}},
        {"clock",
         {{"enabled", true},
          {"position", "top_left"},
          {"format", "24h"},
          {"color", "#ffffff"},
          {"show_date", true}}},
        {"ticker",
         {{"enabled", true},
          {"position", "bottom"},
          {"text", "مرحباً بكم — عرض تجريبي من محاكي خادم الإدارة"},
          {"background_color", "#b91c1c"},
          {"text_color", "#ffffff"},
          {"speed_seconds", 20},
          {"direction", "rtl"},
          {"font_size", 22}}},
        {"emergency", {{"is_active", false}}},
        {"playlist", {{"id", 1}, {"name", "Simulator playlist"}, {"loop", true}, {"items", items}}},
    };
}

QByteArray SampleContent::webPage(const QString& heading, const QString& colour)
{
    // Self-contained: no script, no font or picture from elsewhere.
    return QStringLiteral("<!DOCTYPE html><html lang=\"ar\" dir=\"rtl\"><head><meta charset=\"utf-8\">"
                          "<title>Velquor</title><style>html,body{margin:0;height:100%}"
                          "body{display:flex;flex-direction:column;align-items:center;justify-content:center;"
                          "background:linear-gradient(135deg,%2,#0f172a);color:#fff;font-family:sans-serif}"
                          "h1{font-size:9vh;margin:0}p{font-size:4vh;opacity:.8}</style></head>"
                          "<body><h1>%1</h1><p>Velquor management simulator</p></body></html>")
        .arg(heading.toHtmlEscaped(), colour)
        .toUtf8();
}

QStringList SampleContent::install(ManagementSimulator& simulator, const QString& mediaDirectory,
                                   int revision)
{
    const QSize size(1920, 1080);
    const QStringList images = {QStringLiteral("/media/sample-1.png"), QStringLiteral("/media/sample-2.jpg"),
                                QStringLiteral("/media/sample-3.png")};
    for (int i = 0; i < images.size(); ++i) {
        const char* format = images.at(i).endsWith(u".jpg") ? "JPEG" : "PNG";
        simulator.addFile(images.at(i), generatedImage(i, size, format));
    }
    simulator.addFile(kWebPagePath, webPage(QStringLiteral("صفحة ويب من المحاكي"), QStringLiteral("#1e3a8a")),
                      "text/html; charset=utf-8");
    QStringList served = images;
    served << kWebPagePath;
    QString video;
    if (!mediaDirectory.isEmpty()) {
        simulator.setMediaDirectory(mediaDirectory);
        if (QFileInfo(QDir(mediaDirectory).filePath(kVideoFileName)).isFile()) {
            video = QStringLiteral("/media/") + kVideoFileName;
            served << video;
        }
    }
    simulator.setConfiguration(screenConfiguration(revision, images, video), revision);
    return served;
}
