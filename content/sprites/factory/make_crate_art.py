#!/usr/bin/env python3
"""Writes the factory's fruit crate and the landing mat below it (run from anywhere)."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
INK = "#5a3b2e"
WOOD = "#ffc98a"
WOOD_DARK = "#e0a060"


def face(cx, cy, s=1.0):
    """The machines' friendly face: two eyes with a glint, a smile and pink cheeks."""
    return (
        f'<g transform="translate({cx} {cy}) scale({s})">'
        f'<ellipse cx="-17" cy="6" rx="7" ry="4.5" fill="#ff9bb0" opacity="0.7"/>'
        f'<ellipse cx="17" cy="6" rx="7" ry="4.5" fill="#ff9bb0" opacity="0.7"/>'
        f'<circle cx="-10" cy="-2" r="4" fill="{INK}"/><circle cx="10" cy="-2" r="4" fill="{INK}"/>'
        f'<circle cx="-8.8" cy="-3.6" r="1.4" fill="#ffffff"/><circle cx="11.2" cy="-3.6" r="1.4" fill="#ffffff"/>'
        f'<path d="M-5,4 Q0,9 5,4" fill="none" stroke="{INK}" stroke-width="2.4" stroke-linecap="round"/>'
        '</g>'
    )


def crate():
    w, h = 140, 118
    fruit = (
        # grapes at the back left
        '<g stroke="#5b3a8a" stroke-width="3">'
        + "".join(f'<circle cx="{x}" cy="{y}" r="9" fill="#a77ee0"/>'
                  for x, y in [(22, 40), (36, 38), (29, 28), (43, 27), (36, 17)])
        + '</g><path d="M36,10 Q40,2 47,4" fill="none" stroke="#2f7d55" stroke-width="3.5" stroke-linecap="round"/>'
        # banana arching over the middle
        '<path d="M46,44 Q70,6 104,18 Q108,22 104,26 Q76,22 58,48 Z" fill="#ffe066" stroke="#b8901a" '
        'stroke-width="3.5" stroke-linejoin="round"/>'
        '<path d="M60,36 Q76,20 98,22" fill="none" stroke="#ffffff" stroke-width="3" stroke-linecap="round" opacity="0.6"/>'
        # orange at the right
        '<circle cx="110" cy="38" r="17" fill="#ffa53a" stroke="#b8651a" stroke-width="3.5"/>'
        '<circle cx="104" cy="31" r="3.5" fill="#ffd08a"/>'
        '<path d="M110,21 Q118,13 125,18 Q118,24 110,21 Z" fill="#5fc290" stroke="#2f7d55" stroke-width="2.5" stroke-linejoin="round"/>'
        # strawberry in front
        '<path d="M66,54 Q62,32 78,30 Q94,32 90,54 Z" fill="#ff5a6e" stroke="#b02a40" stroke-width="3.5" stroke-linejoin="round"/>'
        + "".join(f'<ellipse cx="{x}" cy="{y}" rx="1.4" ry="2" fill="#ffe0a0"/>'
                  for x, y in [(72, 40), (80, 38), (86, 44), (76, 48), (70, 50)])
        + '<path d="M68,32 L74,26 L78,31 L83,25 L88,32 Z" fill="#5fc290" stroke="#2f7d55" stroke-width="2.5" stroke-linejoin="round"/>'
    )
    box = (
        f'<rect x="6" y="50" width="128" height="64" rx="10" fill="{WOOD}" stroke="{INK}" stroke-width="5"/>'
        f'<line x1="10" y1="72" x2="130" y2="72" stroke="{WOOD_DARK}" stroke-width="4"/>'
        f'<line x1="10" y1="94" x2="130" y2="94" stroke="{WOOD_DARK}" stroke-width="4"/>'
        f'<rect x="6" y="50" width="18" height="64" rx="8" fill="{WOOD_DARK}" stroke="{INK}" stroke-width="4"/>'
        f'<rect x="116" y="50" width="18" height="64" rx="8" fill="{WOOD_DARK}" stroke="{INK}" stroke-width="4"/>'
        f'<rect x="28" y="55" width="60" height="5" rx="2" fill="#ffffff" opacity="0.5"/>'
        f'<rect x="2" y="46" width="136" height="12" rx="6" fill="{WOOD}" stroke="{INK}" stroke-width="4.5"/>'
        + face(70, 84, 1.0)
    )
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">'
            + fruit + box + '</svg>')


def mat():
    """A plump cushion lying on the floor; its upper face is the floor line fruit lands on."""
    w, h = 160, 52
    return (
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">'
        f'<rect x="4" y="16" width="152" height="32" rx="16" fill="#f2a94b" stroke="{INK}" stroke-width="5"/>'
        f'<rect x="4" y="6" width="152" height="30" rx="15" fill="#ffd978" stroke="{INK}" stroke-width="5"/>'
        '<rect x="18" y="13" width="124" height="16" rx="8" fill="none" stroke="#ff8fa8" stroke-width="3.5" '
        'stroke-dasharray="8 7"/>'
        + "".join(f'<circle cx="{x}" cy="21" r="3" fill="#ff8fa8"/>' for x in (50, 80, 110))
        + '<rect x="22" y="9" width="64" height="4" rx="2" fill="#ffffff" opacity="0.7"/>'
        '</svg>'
    )


for name, svg in {"fruit_crate.svg": crate(), "fruit_mat.svg": mat()}.items():
    with open(os.path.join(HERE, name), "w") as f:
        f.write(svg + "\n")
