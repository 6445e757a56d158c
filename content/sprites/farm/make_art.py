# Draws the farm's pictures: run it to regenerate every SVG here and sprites.json.
import os, math
D = os.path.dirname(os.path.abspath(__file__))
O = "#5a3b2e"  # outline
def svg(name, w, h, body, defs=""):
    d = f"<defs>{defs}</defs>" if defs else ""
    open(os.path.join(D, name), "w").write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">{d}{body}</svg>\n')
def lg(id, x1, y1, x2, y2, stops):
    s = "".join(f'<stop offset="{o}%" stop-color="{c}"/>' for o, c in stops)
    return f'<linearGradient id="{id}" gradientUnits="userSpaceOnUse" x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}">{s}</linearGradient>'
def rg(id, cx, cy, r, stops):
    s = "".join(f'<stop offset="{o}%" stop-color="{c}"/>' for o, c in stops)
    return f'<radialGradient id="{id}" gradientUnits="userSpaceOnUse" cx="{cx}" cy="{cy}" r="{r}">{s}</radialGradient>'
st = f'stroke="{O}" stroke-width="5" stroke-linejoin="round" stroke-linecap="round"'
st3 = f'stroke="{O}" stroke-width="3" stroke-linejoin="round" stroke-linecap="round"'

# --- background: sky, hills, barn, fences (40 x 10 units) ---
W, H = 5200, 1000
body = f'<rect x="0" y="0" width="{W}" height="{H}" fill="url(#sky)"/>'
body += f'<path d="M0,620 Q400,470 800,600 T1600,590 T2400,570 T3200,600 T4000,580 T4800,600 T5600,590 L5200,1000 L0,1000 Z" fill="#9fd86b"/>'
body += f'<path d="M0,700 Q500,610 1000,690 T2000,680 T3000,690 T4000,670 T5000,690 T6000,680 L5200,1000 L0,1000 Z" fill="#7cc454"/>'
for cx, cy in ((300, 120), (1250, 90), (2300, 140), (3300, 100), (4500, 130)):
    body += f'<g fill="#ffffff" opacity="0.9"><ellipse cx="{cx}" cy="{cy}" rx="90" ry="40"/><ellipse cx="{cx+70}" cy="{cy-20}" rx="70" ry="45"/><ellipse cx="{cx+140}" cy="{cy}" rx="80" ry="36"/></g>'
# barn behind the hatchery area (x 3..7 units -> px 2300..2700)
bx = 3340
body += f'<path d="M{bx},720 L{bx},430 L{bx+250},300 L{bx+500},430 L{bx+500},720 Z" fill="#e0523f" {st}/>'
body += f'<path d="M{bx-20},440 L{bx+250},290 L{bx+520},440" fill="none" stroke="#ffffff" stroke-width="18" stroke-linejoin="round"/>'
body += f'<rect x="{bx+180}" y="560" width="140" height="160" fill="#b53a2c" {st}/><path d="M{bx+180},560 L{bx+320},720 M{bx+320},560 L{bx+180},720" stroke="#ffffff" stroke-width="8"/>'
body += f'<rect x="{bx+215}" y="380" width="70" height="70" rx="8" fill="#ffe9a8" {st}/>'
# windmill tower at x=-9 units -> px 1100
body += f'<path d="M1660,720 L1685,420 L1715,420 L1740,720 Z" fill="#f2e6d0" {st}/>'
# fences along the horizon
for x0 in range(0, W, 60):
    body += f'<rect x="{x0+10}" y="640" width="16" height="80" rx="4" fill="#fff4dc" {st3}/>'
body += f'<rect x="0" y="660" width="{W}" height="12" fill="#fff4dc" {st3}/><rect x="0" y="695" width="{W}" height="12" fill="#fff4dc" {st3}/>'
# sun
body += f'<circle cx="4300" cy="140" r="70" fill="#ffd84d" stroke="#f4a62a" stroke-width="6"/>'
svg("bg_farm.svg", W, H, body, lg("sky", 0, 0, 0, 700, [(0, "#7ec8f0"), (100, "#d8f1ff")]))

# ground strip (40 x 1.4 units)
gw, gh = 5600, 160
body = f'<rect x="0" y="0" width="{gw}" height="{gh}" fill="url(#soil)"/><rect x="0" y="0" width="{gw}" height="26" fill="#6cb545"/>'
for x0 in range(0, gw, 70):
    body += f'<path d="M{x0},26 q10,-24 20,0 q10,-20 20,0" fill="#6cb545"/>'
svg("ground_farm.svg", gw, gh, body, lg("soil", 0, 0, 0, gh, [(0, "#b07a4a"), (100, "#8a5a34")]))

# plot of tilled soil (5.2 x 1.0 units)
body = f'<rect x="6" y="20" width="508" height="74" rx="30" fill="#8a5a34" {st}/>'
for i in range(5):
    body += f'<path d="M{40+i*100},46 q30,-14 60,0" fill="none" stroke="#6b4226" stroke-width="6" stroke-linecap="round"/>'
    body += f'<path d="M{30+i*100},72 q30,-14 60,0" fill="none" stroke="#6b4226" stroke-width="6" stroke-linecap="round"/>'
svg("plot.svg", 520, 100, body)

# seed shed (4.4 x 4.4 units, pivot centre)
body = f'<path d="M20,140 L220,20 L420,140 Z" fill="#e0523f" {st}/>'
body += f'<rect x="40" y="140" width="360" height="290" fill="#f6d6a0" {st}/>'
for y in (250, 370):
    body += f'<rect x="50" y="{y}" width="340" height="18" rx="6" fill="#a86a3d" {st3}/>'
svg("seed_shed.svg", 440, 440, body)
# seed stand for the vegetable bags (3.2 x 3.0 units)
body = f'<path d="M10,60 Q160,-10 310,60 Z" fill="#4da83a" {st}/><path d="M40,60 L40,300 M280,60 L280,300" {st}/>'
body += f'<rect x="20" y="160" width="280" height="16" rx="6" fill="#a86a3d" {st3}/><rect x="20" y="265" width="280" height="16" rx="6" fill="#a86a3d" {st3}/>'
svg("seed_stand.svg", 320, 300, body)

# seed bags: bag with a picture of what grows
def bag(name, color, icon):
    body = f'<path d="M16,30 Q14,12 30,12 L70,12 Q86,12 84,30 L90,104 Q90,116 78,116 L22,116 Q10,116 10,104 Z" fill="url(#bg)" {st}/>'
    body += f'<path d="M26,12 L34,26 L42,12 L50,26 L58,12 L66,26 L74,12" fill="none" {st3}/>'
    body += f'<circle cx="50" cy="70" r="26" fill="#fffdf4" {st3}/>' + icon
    svg(name, 100, 124, body, lg("bg", 0, 0, 100, 124, [(0, color), (100, "#c98f52")]))
icons = {
 "apple": '<circle cx="50" cy="74" r="15" fill="#e8433a" stroke="#5a3b2e" stroke-width="3"/><path d="M50,60 q4,-8 10,-8" fill="none" stroke="#5a3b2e" stroke-width="3"/>',
 "cherry": '<circle cx="42" cy="78" r="9" fill="#c81e4a" stroke="#5a3b2e" stroke-width="3"/><circle cx="59" cy="80" r="9" fill="#c81e4a" stroke="#5a3b2e" stroke-width="3"/><path d="M42,69 Q48,52 56,52 M59,71 Q56,58 56,52" fill="none" stroke="#3f8a2e" stroke-width="3"/>',
 "corn": '<ellipse cx="50" cy="72" rx="9" ry="17" fill="#ffd23f" stroke="#5a3b2e" stroke-width="3"/><path d="M40,86 Q36,66 44,56 M60,86 Q64,66 56,56" fill="none" stroke="#4da83a" stroke-width="4"/>',
 "wheat": '<path d="M50,92 L50,52" stroke="#c8962e" stroke-width="4"/><g fill="#f2c24b" stroke="#5a3b2e" stroke-width="2"><ellipse cx="44" cy="60" rx="5" ry="8"/><ellipse cx="56" cy="60" rx="5" ry="8"/><ellipse cx="44" cy="74" rx="5" ry="8"/><ellipse cx="56" cy="74" rx="5" ry="8"/></g>',
 "cabbage": '<circle cx="50" cy="72" r="17" fill="#8fd46b" stroke="#5a3b2e" stroke-width="3"/><path d="M40,72 Q50,58 60,72 M44,80 Q50,70 56,80" fill="none" stroke="#4d9a37" stroke-width="3"/>',
 "carrot": '<path d="M42,62 L58,62 L50,94 Z" fill="#ff8a2a" stroke="#5a3b2e" stroke-width="3" stroke-linejoin="round"/><path d="M46,60 Q40,48 44,46 M50,60 L50,46 M54,60 Q60,48 56,46" fill="none" stroke="#3f9a2e" stroke-width="4"/>',
 "moli": '<ellipse cx="50" cy="76" rx="9" ry="15" fill="#fffbf2" stroke="#5a3b2e" stroke-width="3"/><path d="M46,62 Q40,50 44,48 M54,62 Q60,50 56,48" fill="none" stroke="#3f9a2e" stroke-width="4"/>',
 "pumpkin": '<ellipse cx="50" cy="75" rx="19" ry="14" fill="#ff9a2e" stroke="#5a3b2e" stroke-width="3"/><path d="M50,62 L52,54" stroke="#3f8a2e" stroke-width="4"/><path d="M42,64 Q38,75 42,88 M58,64 Q62,75 58,88" fill="none" stroke="#d9771b" stroke-width="3"/>',
 "letuce": '<path d="M32,84 Q30,60 50,58 Q70,60 68,84 Z" fill="#b7ec7a" stroke="#5a3b2e" stroke-width="3"/><path d="M40,84 Q42,68 50,64 Q58,68 60,84" fill="none" stroke="#6cc044" stroke-width="3"/>',
 "turnup": '<circle cx="50" cy="78" r="13" fill="#c58ad9" stroke="#5a3b2e" stroke-width="3"/><path d="M40,76 Q50,86 60,76" fill="#fffbf2"/><path d="M46,66 Q40,52 44,50 M54,66 Q60,52 56,50" fill="none" stroke="#3f9a2e" stroke-width="4"/>',
}
bagcol = {"apple": "#ffe3b0", "cherry": "#ffd0dc", "corn": "#fff0a8", "wheat": "#f7e2b0", "cabbage": "#d6f5c2", "carrot": "#ffdcb8", "moli": "#f2f2ea", "pumpkin": "#ffd7a8", "letuce": "#e4f8c8", "turnup": "#ecd6f5"}
for k, ic in icons.items(): bag(f"seed_{k}.svg", bagcol[k], ic)

# fruit plants: a young tree / stalk, 1.6 x 2.2 units, pivot bottom (drawn from y=220)
def tree(name, leaf):
    body = f'<path d="M72,220 L74,120 L86,120 L88,220 Z" fill="#a86a3d" {st}/>'
    body += f'<g fill="{leaf}" {st}><circle cx="80" cy="80" r="52"/><circle cx="40" cy="100" r="34"/><circle cx="120" cy="100" r="34"/></g>'
    body += f'<path d="M56,70 q12,-14 26,-6 M96,96 q12,-8 20,0" fill="none" stroke="#ffffff" stroke-width="5" opacity="0.5" stroke-linecap="round"/>'
    svg(name, 160, 224, body)
tree("tree_apple.svg", "#63c24a"); tree("tree_cherry.svg", "#7fd35a")
body = f'<path d="M80,220 L80,30" stroke="#4da83a" stroke-width="10" stroke-linecap="round"/>'
body += f'<g fill="#6cc044" {st3}><path d="M80,180 Q30,150 20,110 Q60,130 80,160 Z"/><path d="M80,140 Q130,110 140,70 Q100,96 80,120 Z"/><path d="M80,100 Q40,70 40,30 Q66,60 80,84 Z"/></g>'
svg("plant_corn.svg", 160, 224, body)
body = "".join(f'<path d="M{x},220 Q{x+4},120 {x+2},60" fill="none" stroke="#c8962e" stroke-width="6" stroke-linecap="round"/>' for x in (40, 62, 84, 106, 128))
svg("plant_wheat.svg", 160, 224, body)
# fruits
svg("fruit_apple.svg", 50, 54, f'<circle cx="25" cy="30" r="20" fill="url(#g)" {st3}/><path d="M25,12 q4,-8 12,-8" fill="none" {st3}/><ellipse cx="18" cy="24" rx="5" ry="3" fill="#ffffff" opacity="0.6"/>', rg("g", 20, 24, 26, [(0, "#ff7a6a"), (100, "#d8322a")]))
svg("fruit_cherry.svg", 50, 54, f'<path d="M16,34 Q22,8 34,4 M34,36 Q34,16 34,4" fill="none" stroke="#3f8a2e" stroke-width="3"/><circle cx="16" cy="40" r="10" fill="#c81e4a" {st3}/><circle cx="34" cy="42" r="10" fill="#c81e4a" {st3}/><circle cx="13" cy="37" r="3" fill="#fff" opacity="0.6"/>')
svg("fruit_corn.svg", 40, 80, f'<ellipse cx="20" cy="40" rx="13" ry="30" fill="#ffd23f" {st3}/><path d="M12,26 h16 M10,40 h20 M12,54 h16" stroke="#e0a818" stroke-width="3"/><path d="M8,74 Q4,46 14,24 M32,74 Q36,46 26,24" fill="none" stroke="#4da83a" stroke-width="5"/>')
svg("fruit_wheat.svg", 40, 70, f'<g fill="#f2c24b" {st3}><ellipse cx="13" cy="18" rx="7" ry="11"/><ellipse cx="27" cy="18" rx="7" ry="11"/><ellipse cx="13" cy="40" rx="7" ry="11"/><ellipse cx="27" cy="40" rx="7" ry="11"/><ellipse cx="20" cy="8" rx="6" ry="8"/></g>')
# sprout, dirt mound
svg("sprout.svg", 80, 70, f'<path d="M40,66 L40,30" stroke="#4da83a" stroke-width="6" stroke-linecap="round"/><path d="M40,34 Q14,30 10,8 Q34,10 40,30 Z" fill="#7fd35a" {st3}/><path d="M40,38 Q66,34 70,14 Q46,16 40,34 Z" fill="#7fd35a" {st3}/><ellipse cx="40" cy="64" rx="26" ry="6" fill="#6b4226"/>')
svg("dirt.svg", 70, 40, f'<path d="M6,36 Q10,8 35,6 Q60,8 64,36 Z" fill="#8a5a34" {st3}/><circle cx="24" cy="24" r="3" fill="#6b4226"/><circle cx="44" cy="18" r="3" fill="#6b4226"/>')
# vegetables (about 0.9 units)
veg = {
 "cabbage": f'<circle cx="45" cy="50" r="36" fill="url(#g)" {st}/><path d="M22,50 Q45,18 68,50 M30,66 Q45,44 60,66" fill="none" stroke="#4d9a37" stroke-width="4" stroke-linecap="round"/>',
 "carrot": f'<path d="M26,30 L64,30 L46,96 Q45,100 44,96 Z" fill="url(#g)" {st}/><path d="M34,46 h10 M44,62 h8 M38,76 h6" stroke="#d9651b" stroke-width="4" stroke-linecap="round"/><path d="M38,28 Q26,10 32,4 M45,28 L45,4 M52,28 Q64,10 58,4" fill="none" stroke="#3f9a2e" stroke-width="6" stroke-linecap="round"/>',
 "moli": f'<path d="M26,36 Q26,26 45,26 Q64,26 64,36 Q66,70 46,96 Q45,98 44,96 Q24,70 26,36 Z" fill="url(#g)" {st}/><path d="M38,24 Q28,8 32,4 M52,24 Q62,8 58,4" fill="none" stroke="#3f9a2e" stroke-width="6" stroke-linecap="round"/>',
 "pumpkin": f'<ellipse cx="45" cy="58" rx="40" ry="32" fill="url(#g)" {st}/><path d="M30,30 Q20,58 30,88 M60,30 Q70,58 60,88 M45,26 L45,90" fill="none" stroke="#d9771b" stroke-width="4"/><path d="M45,28 Q44,12 52,8" fill="none" stroke="#3f8a2e" stroke-width="7" stroke-linecap="round"/>',
 "letuce": f'<path d="M8,80 Q4,30 45,24 Q86,30 82,80 Q45,92 8,80 Z" fill="url(#g)" {st}/><path d="M24,78 Q26,46 45,38 Q64,46 66,78 M45,40 L45,84" fill="none" stroke="#6cc044" stroke-width="4"/>',
 "turnup": f'<circle cx="45" cy="58" r="30" fill="url(#g)" {st}/><path d="M17,52 Q45,80 73,52 Q70,88 45,90 Q20,88 17,52 Z" fill="#fffbf2"/><path d="M45,88 L45,98" {st3}/><path d="M38,30 Q26,10 32,4 M52,30 Q64,10 58,4" fill="none" stroke="#3f9a2e" stroke-width="6" stroke-linecap="round"/>',
}
vcol = {"cabbage": ("#b7ec8a", "#5fb845"), "carrot": ("#ffb060", "#ff7a1a"), "moli": ("#ffffff", "#e8e4da"), "pumpkin": ("#ffc060", "#ff8a1a"), "letuce": ("#d8ff9a", "#8fd45a"), "turnup": ("#e2b0f0", "#a85cc8")}
for k, b in veg.items(): svg(f"veg_{k}.svg", 90, 100, b, rg("g", 36, 40, 56, [(0, vcol[k][0]), (100, vcol[k][1])]))
# cart
body = f'<path d="M20,40 L220,40 L200,130 L40,130 Z" fill="#d9874a" {st}/><path d="M30,70 L210,70 M36,100 L204,100" stroke="#a86a3d" stroke-width="5"/>'
body += f'<circle cx="70" cy="140" r="22" fill="#fff4dc" {st}/><circle cx="170" cy="140" r="22" fill="#fff4dc" {st}/><path d="M220,44 L250,20" {st}/>'
svg("cart.svg", 260, 170, body)
# hatchery cabinet (4 x 3 units)
body = f'<rect x="10" y="20" width="380" height="270" rx="24" fill="url(#wood)" {st}/><rect x="30" y="110" width="340" height="150" rx="14" fill="#ffe9c2" {st3}/>'
body += f'<rect x="30" y="36" width="340" height="60" rx="12" fill="#6b4a8a" {st3}/>'
svg("cabinet.svg", 400, 300, body, lg("wood", 0, 0, 0, 300, [(0, "#ffb36b"), (100, "#e08a44")]))
svg("door_closed.svg", 172, 154, f'<rect x="4" y="4" width="164" height="146" rx="12" fill="#ffcf8a" {st}/><rect x="22" y="22" width="128" height="110" rx="8" fill="#bfe6ff" opacity="0.55" {st3}/><circle cx="150" cy="78" r="7" fill="#f4a62a" {st3}/>')
svg("door_open.svg", 40, 154, f'<rect x="4" y="4" width="32" height="146" rx="8" fill="#ffcf8a" {st}/>')
svg("nest.svg", 110, 60, f'<path d="M6,20 Q55,64 104,20 Q100,50 55,56 Q10,50 6,20 Z" fill="#d9a25a" {st3}/><path d="M14,28 Q55,46 96,28 M20,38 Q55,54 90,38" fill="none" stroke="#a86a3d" stroke-width="3"/>')
svg("egg.svg", 56, 70, f'<ellipse cx="28" cy="38" rx="24" ry="30" fill="url(#g)" {st3}/><ellipse cx="20" cy="26" rx="6" ry="9" fill="#ffffff" opacity="0.7"/>', rg("g", 22, 30, 36, [(0, "#ffffff"), (100, "#f4e4c8")]))
svg("egg_cracked.svg", 56, 70, f'<ellipse cx="28" cy="38" rx="24" ry="30" fill="#fff7e8" {st3}/><path d="M6,34 L14,28 L20,36 L28,26 L34,36 L42,28 L50,34" fill="none" {st3}/>')
svg("chick.svg", 70, 66, f'<ellipse cx="34" cy="40" rx="26" ry="22" fill="url(#g)" {st3}/><circle cx="46" cy="22" r="16" fill="#ffe45c" {st3}/><circle cx="50" cy="19" r="3" fill="{O}"/><path d="M60,22 L70,26 L60,30 Z" fill="#ff9a2e" {st3}/><path d="M18,38 Q28,30 34,42" fill="none" stroke="#f2c21c" stroke-width="4"/><path d="M28,62 v4 M40,62 v4" {st3}/>', rg("g", 30, 34, 30, [(0, "#fff38a"), (100, "#ffd21c")]))
svg("heat_light.svg", 200, 160, f'<path d="M100,0 L10,150 Q100,175 190,150 Z" fill="url(#g)"/>', lg("g", 0, 0, 0, 160, [(0, "#ffb74d"), (100, "#fff1c4")]))
svg("lamp_housing.svg", 80, 50, f'<path d="M10,44 Q10,6 40,6 Q70,6 70,44 Z" fill="#7d8ca3" {st3}/><rect x="36" y="0" width="8" height="8" fill="{O}"/>')
svg("neon_on.svg", 50, 50, f'<circle cx="25" cy="25" r="21" fill="#ff5fa8" {st3}/><circle cx="19" cy="19" r="6" fill="#ffffff" opacity="0.8"/>')
svg("neon_off.svg", 50, 50, f'<circle cx="25" cy="25" r="21" fill="#9a8aa0" {st3}/>')
# Eggs peek over the rim, so a child sees where the eggs come from.
svg("egg_basket.svg", 180, 110, ''.join(f'<ellipse cx="{x}" cy="{y}" rx="21" ry="25" fill="#fff7e8" {st3}/><ellipse cx="{x - 7}" cy="{y - 9}" rx="5" ry="7" fill="#ffffff"/>' for x, y in ((50, 30), (90, 26), (130, 30))) + f'<path d="M10,30 L170,30 L150,104 L30,104 Z" fill="#d9a25a" {st}/><path d="M20,56 L160,56 M26,80 L154,80" stroke="#a86a3d" stroke-width="5"/><path d="M30,30 Q90,-20 150,30" fill="none" {st}/>')
def btn(name, c1, c2, icon):
    svg(name, 120, 120, f'<circle cx="60" cy="60" r="54" fill="url(#g)" {st}/>' + icon, rg("g", 48, 44, 70, [(0, c1), (100, c2)]))
btn("btn_open.svg", "#9ff08a", "#3fb83a", f'<path d="M34,86 L34,34 L60,44 L60,96 Z M60,44 L86,34 L86,86 L60,96" fill="#ffffff" {st3}/>')
btn("btn_close.svg", "#ffd08a", "#f08a1a", f'<rect x="34" y="34" width="52" height="52" rx="6" fill="#ffffff" {st3}/><path d="M60,34 L60,86" {st3}/><ellipse cx="60" cy="66" rx="10" ry="13" fill="#fff4dc" {st3}/>')
btn("btn_warm.svg", "#ff9a8a", "#e0402a", f'<circle cx="60" cy="60" r="16" fill="#ffd84d" {st3}/><path d="M60,26 v10 M60,84 v10 M26,60 h10 M84,60 h10 M36,36 l7,7 M77,77 l7,7 M84,36 l-7,7 M43,77 l-7,7" {st3}/>')
btn("btn_cool.svg", "#a8dcff", "#3a8ae0", f'<path d="M60,28 v64 M32,44 l56,32 M88,44 l-56,32" stroke="#ffffff" stroke-width="8" stroke-linecap="round"/>')
# pig (2 x 1.5), mud, watering can, pond
svg("pig.svg", 200, 150, f'<ellipse cx="96" cy="84" rx="74" ry="50" fill="url(#g)" {st}/><circle cx="160" cy="66" r="34" fill="#ffb3c4" {st}/><ellipse cx="180" cy="72" rx="14" ry="11" fill="#ff8fa8" {st3}/><circle cx="176" cy="72" r="2.5" fill="{O}"/><circle cx="184" cy="72" r="2.5" fill="{O}"/><circle cx="156" cy="54" r="4" fill="{O}"/><path d="M140,36 L150,18 L160,38 Z" fill="#ff8fa8" {st3}/><path d="M50,126 v18 M80,130 v16 M112,130 v16 M140,124 v18" {st}/><path d="M24,74 q-16,-6 -10,-18 q8,-6 8,6" fill="none" {st3}/>', rg("g", 84, 66, 90, [(0, "#ffd0dc"), (100, "#ff9ab2")]))
svg("mud.svg", 300, 90, f'<path d="M10,50 Q20,10 90,14 Q150,0 210,12 Q290,10 292,50 Q280,86 150,84 Q24,88 10,50 Z" fill="url(#g)" {st3}/><ellipse cx="90" cy="40" rx="20" ry="7" fill="#b07a4a" opacity="0.7"/><ellipse cx="200" cy="56" rx="26" ry="8" fill="#b07a4a" opacity="0.7"/>', rg("g", 150, 40, 150, [(0, "#9a6a3e"), (100, "#6b4226")]))
svg("mud_hole.svg", 300, 90, f'<path d="M10,50 Q20,10 90,14 Q150,0 210,12 Q290,10 292,50 Q280,86 150,84 Q24,88 10,50 Z" fill="#c9a57a" {st3}/>')
svg("mud_splat.svg", 80, 60, f'<path d="M10,30 Q6,8 28,12 Q40,0 54,12 Q76,10 70,32 Q78,52 52,50 Q38,60 24,50 Q2,50 10,30 Z" fill="#7b4f2c"/><circle cx="74" cy="10" r="5" fill="#7b4f2c"/>')
svg("watering_can.svg", 170, 120, f'<path d="M40,40 L120,40 L116,112 L44,112 Z" fill="url(#g)" {st}/><path d="M116,60 L160,26 L166,34 L120,80" fill="#5fb8e8" {st3}/><path d="M56,40 Q80,0 104,40" fill="none" {st}/><path d="M40,60 Q10,70 24,100" fill="none" {st}/>', lg("g", 40, 0, 120, 0, [(0, "#8fd4ff"), (100, "#3a9ae0")]))
svg("pond.svg", 360, 110, f'<ellipse cx="180" cy="60" rx="172" ry="46" fill="#8a6a4a" {st}/><ellipse cx="180" cy="58" rx="154" ry="34" fill="#c9a57a"/>')
svg("pond_water.svg", 320, 70, f'<ellipse cx="160" cy="35" rx="154" ry="32" fill="url(#g)"/><path d="M80,30 q20,-8 40,0 M190,40 q20,-8 40,0" fill="none" stroke="#ffffff" stroke-width="5" stroke-linecap="round" opacity="0.8"/>', lg("g", 0, 0, 0, 70, [(0, "#8fd8ff"), (100, "#3a8ae0")]))
svg("drop.svg", 24, 30, '<path d="M12,2 Q24,18 20,24 Q12,32 4,24 Q0,18 12,2 Z" fill="#5fb8e8"/>')
# sheep
svg("sheep_body.svg", 240, 190, f'<path d="M60,150 v34 M90,154 v32 M160,154 v32 M190,150 v34" {st}/><ellipse cx="120" cy="110" rx="96" ry="54" fill="#f3eadb" {st}/><ellipse cx="206" cy="74" rx="30" ry="36" fill="#5a4a4a" {st}/><circle cx="214" cy="66" r="5" fill="#ffffff"/><circle cx="215" cy="66" r="2.5" fill="{O}"/><path d="M186,50 Q168,44 170,62" fill="#5a4a4a" {st3}/>')
svg("wool.svg", 100, 80, f'<g fill="#ffffff" {st3}><circle cx="28" cy="44" r="22"/><circle cx="52" cy="30" r="24"/><circle cx="74" cy="46" r="22"/><circle cx="50" cy="56" r="20"/></g>')
svg("trimmer.svg", 130, 90, f'<rect x="8" y="28" width="76" height="40" rx="18" fill="url(#g)" {st}/><path d="M84,36 L124,30 L124,66 L84,60 Z" fill="#d7dde6" {st3}/><path d="M124,34 v28 M112,34 v28" stroke="{O}" stroke-width="2"/><circle cx="40" cy="48" r="8" fill="#ffd84d" {st3}/>', lg("g", 0, 28, 0, 68, [(0, "#ff8fc0"), (100, "#e0408a")]))
svg("broom.svg", 90, 170, f'<path d="M45,6 L45,100" stroke="#a86a3d" stroke-width="10" stroke-linecap="round"/><path d="M22,100 L68,100 L84,164 L6,164 Z" fill="#f2c24b" {st}/><path d="M24,120 L20,160 M45,120 L45,160 M66,120 L70,160" stroke="#c8962e" stroke-width="4"/><rect x="20" y="96" width="50" height="12" rx="4" fill="#e0523f" {st3}/>')
svg("tuft.svg", 30, 24, '<g fill="#ffffff"><circle cx="10" cy="13" r="8"/><circle cx="20" cy="10" r="8"/></g>')
svg("dust.svg", 30, 30, '<circle cx="15" cy="15" r="12" fill="#c9a57a" opacity="0.8"/>')
# toys and ambient
svg("ball.svg", 80, 80, f'<circle cx="40" cy="40" r="34" fill="#ffffff" {st}/><path d="M40,6 Q16,40 40,74" fill="none" stroke="#e8433a" stroke-width="9"/><path d="M40,6 Q64,40 40,74" fill="none" stroke="#3a8ae0" stroke-width="9"/><circle cx="40" cy="40" r="34" fill="none" {st}/>')
svg("hint_hand.svg", 70, 80, f'<path d="M26,76 L20,40 Q18,30 26,30 L30,50 L30,10 Q30,2 38,2 Q46,2 46,10 L46,40 L60,42 Q68,44 66,54 L60,76 Z" fill="#ffe0c4" {st3}/>')
for name, c1, c2 in (("balloon_red.svg", "#ff8a8a", "#e0303a"), ("balloon_blue.svg", "#9ad4ff", "#3a8ae0"), ("balloon_yellow.svg", "#fff08a", "#f4c21c")):
    svg(name, 80, 200, f'<path d="M40,96 Q36,140 44,196" fill="none" stroke="{O}" stroke-width="3"/><ellipse cx="40" cy="48" rx="34" ry="42" fill="url(#g)" {st3}/><path d="M34,90 L46,90 L40,98 Z" fill="{c2}" {st3}/><ellipse cx="28" cy="32" rx="7" ry="12" fill="#ffffff" opacity="0.6"/>', rg("g", 30, 36, 50, [(0, c1), (100, c2)]))
blades = "".join(f'<g transform="rotate({a} 150 150)"><path d="M150,150 L134,20 Q150,8 166,20 Z" fill="#fff4dc" {st3}/><path d="M140,40 h20 M139,70 h22 M138,100 h24" stroke="#e0523f" stroke-width="4"/></g>' for a in (0, 90, 180, 270))
svg("windmill_blades.svg", 300, 300, blades + f'<circle cx="150" cy="150" r="18" fill="#e0523f" {st3}/>')
svg("flower.svg", 60, 120, f'<path d="M30,116 Q26,70 30,40" fill="none" stroke="#4da83a" stroke-width="5"/><path d="M30,90 Q12,80 10,66 Q24,70 30,84" fill="#6cc044" {st3}/><g fill="#ff8fc0" {st3}><circle cx="30" cy="18" r="11"/><circle cx="14" cy="30" r="11"/><circle cx="46" cy="30" r="11"/><circle cx="20" cy="46" r="11"/><circle cx="40" cy="46" r="11"/></g><circle cx="30" cy="33" r="10" fill="#ffd84d" {st3}/>')
svg("sparkle_star.svg", 50, 50, '<path d="M25,2 L30,20 L48,25 L30,30 L25,48 L20,30 L2,25 L20,20 Z" fill="#fff38a" stroke="#f4c21c" stroke-width="2"/>')
svg("butterfly.svg", 70, 50, f'<g {st3}><ellipse cx="20" cy="18" rx="16" ry="13" fill="#ff9ad0"/><ellipse cx="50" cy="18" rx="16" ry="13" fill="#ff9ad0"/><ellipse cx="22" cy="36" rx="12" ry="10" fill="#ffd84d"/><ellipse cx="48" cy="36" rx="12" ry="10" fill="#ffd84d"/></g><rect x="32" y="8" width="6" height="38" rx="3" fill="{O}"/>')
svg("tractor.svg", 260, 190, f'<rect x="20" y="80" width="150" height="60" rx="10" fill="url(#g)" {st}/><rect x="110" y="20" width="80" height="90" rx="8" fill="#4da83a" {st}/><rect x="122" y="32" width="56" height="40" rx="6" fill="#bfe6ff" {st3}/><rect x="40" y="50" width="14" height="34" fill="#5a5a5a" {st3}/><circle cx="70" cy="150" r="28" fill="#3d3d3d" {st}/><circle cx="70" cy="150" r="10" fill="#ffd84d"/><circle cx="190" cy="140" r="44" fill="#3d3d3d" {st}/><circle cx="190" cy="140" r="16" fill="#ffd84d"/>', lg("g", 0, 80, 0, 140, [(0, "#7fe06a"), (100, "#3f9a2e")]))
svg("haybale.svg", 220, 130, f'<rect x="8" y="14" width="204" height="110" rx="20" fill="url(#g)" {st}/><path d="M30,30 Q40,70 30,110 M110,26 Q118,70 110,114 M190,30 Q180,70 190,110" fill="none" stroke="#c8962e" stroke-width="5"/><path d="M8,60 h204 M8,84 h204" stroke="#e0523f" stroke-width="6"/>', lg("g", 0, 14, 0, 124, [(0, "#ffe27a"), (100, "#e8b83a")]))
svg("spray_bottle.svg", 70, 130, f'<rect x="12" y="44" width="46" height="80" rx="12" fill="url(#g)" {st}/><rect x="24" y="26" width="22" height="20" fill="#ffffff" {st3}/><path d="M20,10 L54,10 L60,22 L24,26 Z" fill="#e0523f" {st3}/><path d="M56,22 L68,20" {st3}/>', lg("g", 12, 0, 58, 0, [(0, "#b7f0ff"), (100, "#5fb8e8")]))
# --- the factory's topping jars and fruit bin, and the sandbox's pinwheel ---
def jar(name, c1, c2, topping):
    body = f'<rect x="14" y="30" width="92" height="96" rx="20" fill="url(#g)" {st}/><rect x="24" y="8" width="72" height="26" rx="8" fill="#ff8fc0" {st}/>'
    body += f'<rect x="26" y="58" width="68" height="44" rx="10" fill="#fffdf4" {st3}/>' + topping
    svg(name, 120, 134, body, lg("g", 14, 0, 106, 0, [(0, c1), (100, c2)]))
sprinkle = "".join(f'<rect x="{x}" y="{y}" width="12" height="5" rx="2.5" fill="{c}" transform="rotate({r} {x+6} {y+2})"/>' for x, y, c, r in
                   ((34, 66, "#ff5fa8", 20), (52, 74, "#3a8ae0", -30), (70, 64, "#ffd23f", 45), (40, 86, "#4da83a", -10), (62, 88, "#ff8a2a", 30), (76, 80, "#9a5fd8", -40)))
cherry = f'<circle cx="50" cy="86" r="10" fill="#e0303a" {st3}/><circle cx="70" cy="86" r="10" fill="#e0303a" {st3}/><path d="M50,76 Q58,60 66,62 M70,76 Q68,66 66,62" fill="none" stroke="#3f8a2e" stroke-width="3"/>'
jar("topping_jar_sprinkles.svg", "#d6f0ff", "#9ad4ff", sprinkle)
jar("topping_jar_cherries.svg", "#ffe0e8", "#ffb3c4", cherry)
svg("topping_sprinkles.svg", 60, 40, "".join(f'<rect x="{x}" y="{y}" width="14" height="6" rx="3" fill="{c}" {st3} transform="rotate({r} {x+7} {y+3})"/>' for x, y, c, r in
    ((6, 8, "#ff5fa8", 20), (26, 20, "#3a8ae0", -30), (40, 6, "#ffd23f", 45), (14, 26, "#4da83a", -10))))
svg("topping_cherry.svg", 50, 60, f'<path d="M25,30 Q28,10 40,6" fill="none" stroke="#3f8a2e" stroke-width="4" stroke-linecap="round"/><circle cx="24" cy="40" r="16" fill="url(#g)" {st3}/><circle cx="18" cy="34" r="4" fill="#fff" opacity="0.7"/>', rg("g", 20, 34, 22, [(0, "#ff6a6a"), (100, "#c81e2a")]))
svg("fruit_bin.svg", 100, 110, f'<path d="M10,24 L90,24 L82,106 L18,106 Z" fill="url(#g)" {st}/><rect x="4" y="10" width="92" height="18" rx="8" fill="#3f9a2e" {st}/><path d="M34,50 Q50,36 66,50 Q50,64 34,50 Z" fill="#ffffff" opacity="0.7"/><path d="M40,80 L60,80 M50,70 L50,90" stroke="#ffffff" stroke-width="6" stroke-linecap="round" opacity="0.8"/>', lg("g", 0, 24, 0, 106, [(0, "#7fe06a"), (100, "#4da83a")]))
svg("pinwheel.svg", 120, 120, "".join(f'<path d="M60,60 L60,8 Q84,20 60,60 Z" fill="{c}" {st3} transform="rotate({a} 60 60)"/>' for a, c in ((0, "#ff5fa8"), (90, "#ffd23f"), (180, "#3a8ae0"), (270, "#4da83a"))) + f'<circle cx="60" cy="60" r="8" fill="#ffffff" {st3}/>')

import json
bottom = {"tree_apple.svg", "tree_cherry.svg", "plant_corn.svg", "plant_wheat.svg", "sprout.svg", "cart.svg", "haybale.svg",
          "sheep_body.svg", "flower.svg", "balloon_red.svg", "balloon_blue.svg", "balloon_yellow.svg", "tractor.svg", "seed_shed.svg"}
top = {"heat_light.svg"}
# The pond's water is anchored left of its middle: the watering can, pulled 2.5 units right of
# that anchor, then pours into the pond instead of onto the grass beside it.
pivot_x = {"pond_water.svg": -0.15}
names = sorted(f for f in os.listdir(D) if f.endswith(".svg"))
lines = ",\n".join(f'  "{n}": {{"pixelsPerUnit": 100, "pivot": [{pivot_x.get(n, 0.5)}, {0.0 if n in bottom else 1.0 if n in top else 0.5}]}}' for n in names)
open(os.path.join(D, "sprites.json"), "w").write("{\n" + lines + "\n}\n")
