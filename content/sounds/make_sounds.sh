#!/bin/bash
# Regenerates the game's short sound clips with SoX (needs sox and libsox-fmt-all for OGG).
# Every clip: mono, 22.05 kHz, soft fades, peak at -6 dBFS, Vorbis quality 3.
set -euo pipefail
cd "$(dirname "$0")"
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
R="-r 22050 -c 1"
S="sox -q -n $R"

# finish IN OUT FADEIN FADEOUT: fade, normalise to -6 dBFS, encode
finish() { sox -q "$1" $R -C 3 "$2" fade t "$3" 0 "$4" norm -6; }

# click: a soft wooden "tock"
$S $T/a.wav synth 0.09 sine 1300:700 fade q 0.001 0.09 0.08
$S $T/b.wav synth 0.05 brownnoise lowpass 2500 fade q 0.001 0.05 0.045 vol 0.4
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav click.ogg 0.002 0.03

# lever: a short whoosh, then a clunk
$S $T/a.wav synth 0.32 pinknoise band 900 700 fade q 0.08 0.32 0.2 vol 0.7
$S $T/b.wav synth 0.22 sine 110:55 fade q 0.002 0.22 0.2 pad 0.26
$S $T/d.wav synth 0.08 brownnoise lowpass 600 fade q 0.002 0.08 0.07 pad 0.26 vol 0.8
sox -q -G -m $T/a.wav $T/b.wav $T/d.wav $T/c.wav
finish $T/c.wav lever.ogg 0.01 0.08

# valve: a friendly squeak, wobbling up
$S $T/a.wav synth 0.45 sine 850:1350 tremolo 22 45 fade q 0.03 0.45 0.12
$S $T/b.wav synth 0.45 sine 1700:2700 tremolo 22 45 fade q 0.03 0.45 0.12 vol 0.25
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav valve.ogg 0.02 0.1

# pour: a liquid stream, about 1.5 s, with a bubbly wobble
$S $T/a.wav synth 1.5 brownnoise synth 1.5 pinknoise mix lowpass 1400 highpass 180 tremolo 9 35
$S $T/b.wav synth 1.5 sine 420 tremolo 13 80 lowpass 900 vol 0.15
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav pour.ogg 0.12 0.35

# milk: three glugs
for i in 0 1 2; do
  f=$((170 + i * 30))
  $S $T/g$i.wav synth 0.13 sine $f:$((f * 3)) fade q 0.005 0.13 0.09 pad $(echo "0.22 * $i" | bc -l | sed 's/^\./0./')
done
sox -q -G -m $T/g0.wav $T/g1.wav $T/g2.wav $T/c.wav vol 0.5 lowpass 1800
finish $T/c.wav milk.ogg 0.003 0.05

# squish: a soft squash of fruit
$S $T/a.wav synth 0.28 pinknoise lowpass 1100 fade q 0.01 0.28 0.22
$S $T/b.wav synth 0.22 sine 320:110 fade q 0.005 0.22 0.18 vol 0.8
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav squish.ogg 0.005 0.08

# juicer: a whirr that speeds up a little, about 1.5 s
$S $T/a.wav synth 1.5 sawtooth 95:150 vol 0.6 lowpass 1200 tremolo 28 40
$S $T/b.wav synth 1.5 pinknoise band 1500 800 vol 0.25
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav juicer.ogg 0.15 0.3

# cream: a soft squeeze, about 1 s
$S $T/a.wav synth 1.0 pinknoise lowpass 650 tremolo 3 40
$S $T/b.wav synth 1.0 sine 190:250 tremolo 5 30 vol 0.35
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav cream.ogg 0.2 0.35

# ketchup: a squirt from the sauce bottle
$S $T/a.wav synth 0.35 pinknoise band 1400 900 fade q 0.01 0.35 0.25
$S $T/b.wav synth 0.3 sine 380:150 tremolo 30 60 fade q 0.01 0.3 0.2 vol 0.6
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav ketchup.ogg 0.005 0.1

# pop: picking something up
$S $T/c.wav synth 0.1 sine 420:980 fade q 0.002 0.1 0.07
finish $T/c.wav pop.ogg 0.002 0.04

# drop: putting something down
$S $T/a.wav synth 0.14 sine 520:190 fade q 0.002 0.14 0.11
$S $T/b.wav synth 0.1 sine 120:70 fade q 0.002 0.1 0.09 vol 0.7
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav drop.ogg 0.002 0.05

# sparkle: a rising twinkle
i=0; parts=""
for f in 1568 2093 2637 3136 4186; do
  $S $T/t$i.wav synth 0.35 sine $f fade q 0.002 0.35 0.33 pad $(echo "0.07 * $i" | bc -l | sed 's/^\./0./') vol 0.6
  parts="$parts $T/t$i.wav"; i=$((i + 1))
done
sox -q -G -m $parts $T/c.wav pad 0 0.3 reverb 40 50 60
finish $T/c.wav sparkle.ogg 0.002 0.2

# bee: a buzz that loops, 1 s (whole cycles of its tones and wobble)
$S $T/a.wav synth 1.0 sawtooth 180 synth sawtooth mix 184 vol 0.6 lowpass 1600 tremolo 6 35
finish $T/a.wav bee.ogg 0.01 0.01

# machine: a gentle hum, about 1.5 s
$S $T/a.wav synth 1.5 sine 60 synth sine mix 120
$S $T/b.wav synth 1.5 sawtooth 240 lowpass 700 tremolo 4 30 vol 0.35
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav machine.ogg 0.2 0.35

# tap: a little creak of the handle and a drip
$S $T/a.wav synth 0.16 sine 700:1050 tremolo 30 40 fade q 0.01 0.16 0.06
$S $T/b.wav synth 0.07 sine 1200:1900 fade q 0.006 0.07 0.06 pad 0.22 vol 0.8
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav tap.ogg 0.005 0.03

# poof: something shrinks away to make room
$S $T/a.wav synth 0.3 pinknoise band 2200 1600 fade q 0.005 0.3 0.26 vol 0.6
$S $T/b.wav synth 0.22 sine 900:1800 fade q 0.005 0.22 0.18 vol 0.5
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav poof.ogg 0.003 0.1

# boing: a bouncy ball
$S $T/c.wav synth 0.45 sine 180:520 tremolo 14 60 fade q 0.003 0.45 0.3
finish $T/c.wav boing.ogg 0.003 0.15

# quack: a rubber duck's squeeze
$S $T/a.wav synth 0.22 sawtooth 620:480 lowpass 1800 tremolo 40 50 fade q 0.01 0.22 0.08
$S $T/b.wav synth 0.22 square 310:240 lowpass 1200 vol 0.4 fade q 0.01 0.22 0.08
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav quack.ogg 0.005 0.05

# squeak: a soft toy hugged
$S $T/a.wav synth 0.3 sine 1100:1600 tremolo 18 35 fade q 0.02 0.3 0.12
$S $T/b.wav synth 0.3 sine 2200:3200 vol 0.2 fade q 0.02 0.3 0.12
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav squeak.ogg 0.01 0.08

# knock: two wooden blocks tapping
$S $T/a.wav synth 0.07 sine 900:600 fade q 0.001 0.07 0.06
$S $T/b.wav synth 0.07 sine 1100:700 fade q 0.001 0.07 0.06 pad 0.11
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav knock.ogg 0.001 0.03
# --- the dress-up room ---

# swish: cloth lifted, a soft airy sweep
$S $T/a.wav synth 0.32 pinknoise band 2400 1800 fade q 0.06 0.32 0.2
$S $T/b.wav synth 0.32 pinknoise band 4200 2000 fade q 0.1 0.32 0.18 vol 0.4
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav swish.ogg 0.02 0.1

# shoetap: two little heel clicks
$S $T/a.wav synth 0.05 sine 1900:1100 fade q 0.001 0.05 0.045
$S $T/b.wav synth 0.05 sine 2200:1300 fade q 0.001 0.05 0.045 pad 0.12
$S $T/d.wav synth 0.04 brownnoise highpass 1500 fade q 0.001 0.04 0.035 vol 0.5
sox -q -G -m $T/a.wav $T/b.wav $T/d.wav $T/c.wav
finish $T/c.wav shoetap.ogg 0.001 0.03

# puff: a soft woolly pat
$S $T/a.wav synth 0.2 brownnoise lowpass 900 fade q 0.01 0.2 0.16
$S $T/b.wav synth 0.14 sine 260:160 fade q 0.005 0.14 0.12 vol 0.5
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav puff.ogg 0.005 0.06

# giggle: three bright hops up and down, like a child's laugh
i=0; parts=""
for f in 880 990 1175; do
  $S $T/g$i.wav synth 0.09 sine $f:$((f + 260)) tremolo 28 60 fade q 0.005 0.09 0.06 pad $(echo "0.11 * $i" | bc -l | sed 's/^\./0./')
  parts="$parts $T/g$i.wav"; i=$((i + 1))
done
sox -q -G -m $parts $T/c.wav
finish $T/c.wav giggle.ogg 0.004 0.05

# springy: a springy cushion
$S $T/a.wav synth 0.45 sine 180:420 tremolo 14 70 fade q 0.005 0.45 0.3
$S $T/b.wav synth 0.45 sine 360:840 tremolo 14 70 fade q 0.005 0.45 0.3 vol 0.3
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav springy.ogg 0.003 0.12

# plop: something set down softly on a shelf
$S $T/a.wav synth 0.12 sine 520:240 fade q 0.002 0.12 0.1
$S $T/b.wav synth 0.06 brownnoise lowpass 1200 fade q 0.001 0.06 0.05 vol 0.5
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav plop.ogg 0.002 0.04

# rubber: a rubber balloon rubbed
$S $T/a.wav synth 0.26 square 620:980 lowpass 2200 tremolo 40 50 fade q 0.02 0.26 0.1 vol 0.5
$S $T/b.wav synth 0.26 sine 1240:1960 fade q 0.02 0.26 0.1 vol 0.3
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav rubber.ogg 0.01 0.06

# whoosh: the character bar sliding
$S $T/a.wav synth 0.6 pinknoise band 700 500 fade q 0.2 0.6 0.35 vol 0.8
$S $T/b.wav synth 0.6 sine 300:600 fade q 0.2 0.6 0.35 vol 0.25
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav whoosh.ogg 0.1 0.2

echo "sounds written to $(pwd)"
