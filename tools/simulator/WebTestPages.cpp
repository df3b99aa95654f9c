#include "WebTestPages.h"

#include "ManagementSimulator.h"

namespace {

const QByteArray kHtml = "text/html; charset=utf-8";

QByteArray page(const QByteArray& title, const QByteArray& body)
{
    return "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + title +
           "</title><style>body{margin:0;font-family:sans-serif;color:#fff;background:#0b3d91}"
           "h1{font-size:64px;margin:80px}</style></head><body>" +
           body + "</body></html>";
}

} // namespace

void WebTestPages::install(ManagementSimulator& simulator, const QString& closedPortUrl)
{
    simulator.addFile(kPagePath,
                      page("Board",
                           "<div style=\"position:absolute;inset:0;background:linear-gradient(135deg,"
                           "#1e3a8a,#06b6d4)\"><h1>Velquor test board</h1><p style=\"margin:80px;"
                           "font-size:32px\">Served by the simulator on loopback</p></div>"),
                      kHtml);
    simulator.addFile(kConsentPath,
                      page("Consent", "<h1>Consent</h1><script>setTimeout(function(){"
                                      "var b=document.createElement('button');b.textContent='Accept';"
                                      "b.onclick=function(){fetch('" +
                                          kConsentAcceptedPath.toUtf8() +
                                          "');b.remove();};document.body.appendChild(b);},1200);</script>"),
                      kHtml);
    simulator.addFile(
        kCameraPath,
        page("Camera", "<h1>Camera</h1><script>navigator.mediaDevices.getUserMedia({video:true})"
                       ".then(function(){fetch('" +
                           kCameraResultPath.toUtf8() + "?state=granted');}).catch(function(e){fetch('" +
                           kCameraResultPath.toUtf8() + "?state=denied&name='+e.name);});</script>"),
        kHtml);
    simulator.addFile(kBrokenPartsPath,
                      page("Broken parts", "<h1>Still here</h1><img src=\"" + kMissingPicturePath.toUtf8() +
                                               "\"><script src=\"" + closedPortUrl.toUtf8() +
                                               "/gone.js\"></script>"),
                      kHtml);
}

void WebTestPages::addEmbed(ManagementSimulator& simulator, const QString& id)
{
    const QByteArray body =
        "<div id=\"player\" style=\"width:640px;height:360px\"><div class=\"html5-video-player\" "
        "style=\"width:640px;height:360px;background:linear-gradient(90deg,#7f1d1d,#dc2626,#f59e0b)\">"
        "<div class=\"ytp-chrome-top\" style=\"position:absolute;top:0;height:48px;width:100%;"
        "background:#000\">Title bar</div>"
        "<div class=\"html5-video-container\"><video class=\"video-stream html5-main-video\" "
        "style=\"width:320px;height:180px;background:transparent\"></video></div>"
        "<h1 style=\"position:absolute;top:40%;width:100%;text-align:center;margin:0\">Embedded player " +
        id.toUtf8() +
        "</h1><button class=\"ytp-large-play-button\" style=\"position:absolute;left:45%;top:60%\">Play"
        "</button><div class=\"ytp-chrome-bottom\" style=\"position:absolute;bottom:0;height:48px;"
        "width:100%;background:#000\">Controls</div></div></div>"
        "<script>setTimeout(function(){var bar=document.querySelector('.ytp-chrome-bottom');"
        "fetch('" +
        kEmbedReportPath.toUtf8() +
        "?chrome='+(getComputedStyle(bar).display==='none'?'hidden':'shown'));},1500);</script>";
    simulator.addFile(embedPath(id), page("Embed", body), kHtml);
}
