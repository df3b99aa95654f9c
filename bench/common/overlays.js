// The clock (updated every second) and the CSS-animated ticker at the player's speed; the ticker's text is
// the page address's fragment.
const text = decodeURIComponent(location.hash.slice(1));
const row = document.getElementById("row");
const area = document.getElementById("area");
const first = document.createElement("span");
first.className = "copy";
first.textContent = text;
row.appendChild(first);
// One round is a copy and its 80-point gap; the row moves right by one round, then starts over.
const round = first.getBoundingClientRect().width + 80;
// Like the player: the last copy's end starts 20 points inside the right edge and the copies before it
// fill the area to its left edge during the whole round.
const copies = Math.ceil((area.clientWidth + 80) / round) + 1;
for (let i = 1; i < copies; ++i)
    row.appendChild(first.cloneNode(true));
const speed = Math.min(150, Math.max(30, window.innerWidth / 20));
row.style.left = (area.clientWidth + 60 + round - copies * round) + "px";
row.style.setProperty("--from", -round + "px");
row.style.setProperty("--round", (round / speed) + "s");

const time = document.getElementById("time");
const date = document.getElementById("date");
function tick() {
    const now = new Date();
    time.textContent = now.toLocaleTimeString("en-US", { hour12: false });
    date.textContent = now.toLocaleDateString("ar-SA-u-ca-gregory",
                                              { weekday: "long", day: "numeric", month: "long", year: "numeric" });
    setTimeout(tick, 1005 - now.getMilliseconds());
}
tick();
