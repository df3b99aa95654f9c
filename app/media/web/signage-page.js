// Run in every page the player shows, after each finished load: strips page furniture and the YouTube
// player's chrome, makes video fill the screen edge to edge, clicks consent banners away and starts
// playback with sound, again over the first seconds while the page builds itself. Every error is ignored:
// a page that breaks this script still plays as it is.
(function () {
    try {
        var playerContainers = "#player, #player-container, #movie_player, .html5-video-player, " +
            ".html5-video-container";
        var videos = "video, video.video-stream, video.html5-main-video";
        var furniture = [
            ".ytp-chrome-top", ".ytp-chrome-bottom", ".ytp-pause-overlay", ".ytp-pause-overlay-container",
            ".ytp-copylink-button", ".ytp-watermark", ".ytp-gradient-top", ".ytp-gradient-bottom",
            ".ytp-show-cards-title", ".ytp-ce-element", ".ytp-paid-content-overlay", ".ytp-bezel",
            ".ytp-bezel-text-wrapper", ".ytp-share-button", ".ytp-overflow-button", ".ytp-subtitles-button",
            ".ytp-embed", "#masthead-container", "#masthead", "#related", "#comments", "#secondary", "#below"
        ].join(", ");
        var fill = "position: fixed !important; top: 0 !important; left: 0 !important; " +
            "width: 100vw !important; height: 100vh !important; max-width: 100vw !important; " +
            "max-height: 100vh !important; margin: 0 !important; padding: 0 !important; " +
            "border: 0 !important; ";

        // Black behind a page that paints no background of its own (a video page's bars), and never over
        // one that does: the lowest cascade layer, first in the document, loses to every rule of the page,
        // layered or not, whatever its selector. Its own element, so nothing here is marked important.
        var defaults = document.getElementById("signage-injected-defaults");
        if (!defaults) {
            defaults = document.createElement("style");
            defaults.id = "signage-injected-defaults";
            var holder = document.head || document.documentElement;
            holder.insertBefore(defaults, holder.firstChild);
        }
        defaults.textContent = "@layer signage-defaults { html { background-color: #000; } }\n";

        var style = document.getElementById("signage-injected-styles");
        if (!style) {
            style = document.createElement("style");
            style.id = "signage-injected-styles";
            (document.head || document.documentElement).appendChild(style);
        }
        style.textContent =
            "::-webkit-scrollbar { display: none !important; width: 0 !important; height: 0 !important; }\n" +
            "html, body { position: fixed !important; top: 0 !important; left: 0 !important; " +
            "width: 100vw !important; height: 100vh !important; margin: 0 !important; " +
            "padding: 0 !important; overflow: hidden !important; " +
            "scrollbar-width: none !important; }\n" +
            furniture + " { display: none !important; opacity: 0 !important; " +
            "visibility: hidden !important; pointer-events: none !important; }\n" +
            playerContainers + " { " + fill + "z-index: 1 !important; }\n" +
            videos + " { " + fill + "z-index: 2 !important; object-fit: cover !important; " +
            "object-position: center center !important; transform: none !important; }\n";

        // Only what differs is written: every write is a style change that the observer below sees.
        var setImportant = function (style, name, value) {
            if (style.getPropertyValue(name) !== value || style.getPropertyPriority(name) !== "important")
                style.setProperty(name, value, "important");
        };
        var setFill = function (element, layer) {
            var s = element.style;
            setImportant(s, "position", "fixed");
            setImportant(s, "top", "0px");
            setImportant(s, "left", "0px");
            setImportant(s, "width", "100vw");
            setImportant(s, "height", "100vh");
            setImportant(s, "max-width", "100vw");
            setImportant(s, "max-height", "100vh");
            setImportant(s, "margin", "0px");
            setImportant(s, "padding", "0px");
            setImportant(s, "z-index", layer);
        };

        // Page scripts compute player sizes of their own; this puts them back, element by element.
        window.enforceEdgeToEdgeFullScreen = function () {
            try {
                document.querySelectorAll(playerContainers).forEach(function (element) {
                    setFill(element, "1");
                });
                document.querySelectorAll(videos).forEach(function (video) {
                    setFill(video, "2");
                    setImportant(video.style, "object-fit", "cover");
                    setImportant(video.style, "object-position", "center center");
                    setImportant(video.style, "transform", "none");
                });
            } catch (e) {}
        };

        var consentWords = ["accept", "agree", "موافق", "قبول"];
        window.triggerSignagePlayback = function () {
            try {
                window.enforceEdgeToEdgeFullScreen();
                document.querySelectorAll("button").forEach(function (button) {
                    var text = (button.innerText || "").trim();
                    if (!text)
                        text = button.getAttribute("aria-label") || "";
                    text = text.toLowerCase();
                    for (var i = 0; i < consentWords.length; ++i) {
                        if (text.indexOf(consentWords[i]) !== -1) {
                            button.click();
                            break;
                        }
                    }
                });
                var largePlay = document.querySelector(".ytp-large-play-button");
                if (largePlay && largePlay.offsetParent !== null && getComputedStyle(largePlay).display !== "none")
                    largePlay.click();
                window.postMessage('{"event":"command","func":"unMute","args":""}', "*");
                window.postMessage('{"event":"command","func":"playVideo","args":""}', "*");
                window.postMessage('{"event":"command","func":"setVolume","args":[100]}', "*");
                document.querySelectorAll("video").forEach(function (video) {
                    video.muted = false;
                    video.volume = 1;
                    var started = video.play();
                    if (started && started.catch) {
                        started.catch(function () {
                            // Refused with sound: start silent, then bring the sound back.
                            video.muted = true;
                            var silent = video.play();
                            if (silent && silent.then) {
                                silent.then(function () {
                                    setTimeout(function () {
                                        video.muted = false;
                                        video.volume = 1;
                                    }, 800);
                                }).catch(function () {});
                            }
                        });
                    }
                });
            } catch (e) {}
        };

        if (window.MutationObserver && document.body) {
            var observer = new MutationObserver(function () {
                window.enforceEdgeToEdgeFullScreen();
                // Our own writes are not news.
                observer.takeRecords();
            });
            observer.observe(document.body, {attributes: true, attributeFilter: ["style", "class"], subtree: true});
        }
        window.addEventListener("resize", window.enforceEdgeToEdgeFullScreen);

        window.triggerSignagePlayback();
        [300, 700, 1500, 3000, 5000, 8000].forEach(function (delay) {
            setTimeout(window.triggerSignagePlayback, delay);
        });
    } catch (e) {}
})();
