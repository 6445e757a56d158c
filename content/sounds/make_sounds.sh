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

# === house: every prop its own sound ===
# fridge_open: a soft suck of the seal, then a little chime; fridge_close: a padded thump
$S $T/a.wav synth 0.18 pinknoise vol 0.5 band 500 300 fade q 0.01 0.18 0.12 vol 0.7
$S $T/b.wav synth 0.3 sine 1047 fade q 0.005 0.3 0.25 pad 0.12 vol 0.4
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav fridge_open.ogg 0.005 0.08
$S $T/a.wav synth 0.16 sine 140:60 fade q 0.002 0.16 0.14
$S $T/b.wav synth 0.08 brownnoise vol 0.5 lowpass 500 fade q 0.002 0.08 0.07 vol 0.6
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav fridge_close.ogg 0.002 0.05

# creak_open / creak_close: a cupboard hinge, rising and falling
$S $T/c.wav synth 0.4 sawtooth 420:640 vol 0.5 lowpass 1500 tremolo 35 60 fade q 0.02 0.4 0.1
finish $T/c.wav creak_open.ogg 0.01 0.06
$S $T/a.wav synth 0.3 sawtooth 600:380 vol 0.5 lowpass 1500 tremolo 35 60 fade q 0.02 0.3 0.08
$S $T/b.wav synth 0.07 brownnoise vol 0.5 lowpass 900 fade q 0.002 0.07 0.06 pad 0.3 vol 0.8
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav creak_close.ogg 0.01 0.04

# oven_open / oven_close: a metal door on its spring
$S $T/a.wav synth 0.3 sine 880:660 tremolo 18 50 fade q 0.005 0.3 0.2 vol 0.5
$S $T/b.wav synth 0.1 brownnoise vol 0.5 lowpass 1200 fade q 0.002 0.1 0.08 pad 0.22
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav oven_open.ogg 0.003 0.06
$S $T/a.wav synth 0.12 sine 330:200 fade q 0.002 0.12 0.1
$S $T/b.wav synth 0.25 sine 1320 fade q 0.002 0.25 0.23 vol 0.3
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav oven_close.ogg 0.002 0.08

# door_open: a long friendly creak; door_close: a wooden knock
$S $T/c.wav synth 0.7 sawtooth 300:520 vol 0.5 lowpass 1200 tremolo 24 55 fade q 0.03 0.7 0.2
finish $T/c.wav door_open.ogg 0.02 0.1
$S $T/a.wav synth 0.14 sine 180:90 fade q 0.002 0.14 0.12
$S $T/b.wav synth 0.1 brownnoise vol 0.5 lowpass 700 fade q 0.002 0.1 0.09 vol 0.8
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav door_close.ogg 0.002 0.05

# doorbell: ding-dong, for the onward button
$S $T/a.wav synth 0.6 sine 784 fade q 0.005 0.6 0.55
$S $T/b.wav synth 0.8 sine 622 fade q 0.005 0.8 0.75 pad 0.35
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav doorbell.ogg 0.003 0.2

# lamp: a light switch's snap with a tiny bright ping
$S $T/a.wav synth 0.04 whitenoise vol 0.5 highpass 2500 fade q 0.001 0.04 0.035 vol 0.7
$S $T/b.wav synth 0.2 sine 2093 fade q 0.002 0.2 0.18 vol 0.3
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav lamp.ogg 0.001 0.05

# water: running water from a tap, loops (2 s)
$S $T/a.wav synth 2.0 pinknoise synth 2.0 brownnoise mix vol 0.4 lowpass 2400 highpass 300 tremolo 11 20
finish $T/a.wav water.ogg 0.01 0.01

# shower: a wider, softer rain of water, loops (2 s)
$S $T/a.wav synth 2.0 whitenoise vol 0.4 lowpass 5000 highpass 600 tremolo 7 15
$S $T/b.wav synth 2.0 pinknoise vol 0.3 lowpass 900
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav shower.ogg 0.01 0.01

# stove: the burner lights with a soft whoomp and a hiss
$S $T/a.wav synth 0.5 brownnoise vol 0.5 lowpass 400 fade q 0.02 0.5 0.35
$S $T/b.wav synth 0.5 pinknoise vol 0.3 highpass 2000 fade q 0.1 0.5 0.3
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav stove.ogg 0.01 0.1

# picture: the picture on the wall changes, a papery swish
$S $T/c.wav synth 0.35 pinknoise vol 0.5 band 1800 1400 fade q 0.08 0.35 0.22
finish $T/c.wav picture.ogg 0.03 0.1

# radio: a little two-note tune as the station changes
$S $T/a.wav synth 0.15 square 660 vol 0.5 lowpass 2000 fade q 0.005 0.15 0.1 vol 0.4
$S $T/b.wav synth 0.2 square 880 vol 0.5 lowpass 2000 fade q 0.005 0.2 0.15 pad 0.15 vol 0.4
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav radio.ogg 0.003 0.05

# fruit: a juicy pop out of the bowl
$S $T/a.wav synth 0.12 sine 300:900 fade q 0.002 0.12 0.08
$S $T/b.wav synth 0.08 pinknoise vol 0.5 lowpass 1500 fade q 0.002 0.08 0.07 vol 0.3
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav fruit.ogg 0.002 0.04

# toaster: the lever clicks down, then ding; toaster_hum: the element's warm hum, loops (1.5 s)
$S $T/a.wav synth 0.08 brownnoise vol 0.5 lowpass 900 fade q 0.002 0.08 0.07
$S $T/b.wav synth 0.6 sine 1568 fade q 0.003 0.6 0.55 pad 0.12 vol 0.5
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav toaster.ogg 0.002 0.15
$S $T/a.wav synth 1.5 sine 100 synth sine mix 200 vol 0.8
$S $T/b.wav synth 1.5 pinknoise vol 0.5 band 3000 1000 vol 0.08
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav toaster_hum.ogg 0.01 0.01

# extinguisher: a steady hiss of foam, loops (1.5 s, whole cycles of its wobble)
$S $T/c.wav synth 1.5 whitenoise vol 0.4 highpass 1500 lowpass 7000 tremolo 6 10
finish $T/c.wav extinguisher.ogg 0.01 0.01

# tick: the kitchen clock's tick-tock
$S $T/a.wav synth 0.03 sine 2600 fade q 0.001 0.03 0.025
$S $T/b.wav synth 0.03 sine 2000 fade q 0.001 0.03 0.025 pad 0.5
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav pad 0 0.1
finish $T/c.wav tick.ogg 0.001 0.02

# bird: a little chirp at the window
$S $T/a.wav synth 0.09 sine 2800:3900 fade q 0.005 0.09 0.05
$S $T/b.wav synth 0.12 sine 3200:2400 fade q 0.005 0.12 0.07 pad 0.14
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav bird.ogg 0.003 0.03

# desklamp: the desk lamp's spring
$S $T/c.wav synth 0.25 sine 1100:1500 tremolo 40 50 fade q 0.01 0.25 0.1
finish $T/c.wav desklamp.ogg 0.005 0.05

# duck: a rubber duck's squeak
$S $T/a.wav synth 0.22 sawtooth 900:1300 vol 0.5 lowpass 2500 fade q 0.01 0.22 0.08
finish $T/a.wav duck.ogg 0.005 0.05
# curtains: a soft slide with the rings' little clink
$S $T/a.wav synth 0.5 pinknoise vol 0.5 band 900 700 fade q 0.12 0.5 0.25
$S $T/b.wav synth 0.06 sine 3520 fade q 0.002 0.06 0.05 pad 0.1 vol 0.25
$S $T/d.wav synth 0.06 sine 3950 fade q 0.002 0.06 0.05 pad 0.22 vol 0.2
sox -q -G -m $T/a.wav $T/b.wav $T/d.wav $T/c.wav
finish $T/c.wav curtain.ogg 0.05 0.12

# cabinet_open / cabinet_close: the mirror door's magnet lets go and snaps back, a glassy ting
$S $T/a.wav synth 0.05 brownnoise vol 0.5 lowpass 1500 fade q 0.001 0.05 0.04
$S $T/b.wav synth 0.4 sine 2637 fade q 0.002 0.4 0.38 pad 0.03 vol 0.3
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav cabinet_open.ogg 0.001 0.1
$S $T/a.wav synth 0.06 sine 900:400 fade q 0.001 0.06 0.05
$S $T/b.wav synth 0.3 sine 1976 fade q 0.002 0.3 0.28 vol 0.25
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav cabinet_close.ogg 0.001 0.08

# chest_open / chest_close: a wooden lid lifted, and let down with a soft bump
$S $T/c.wav synth 0.35 sawtooth 200:330 vol 0.5 lowpass 900 tremolo 20 50 fade q 0.02 0.35 0.1
finish $T/c.wav chest_open.ogg 0.01 0.06
$S $T/a.wav synth 0.12 sine 150:70 fade q 0.002 0.12 0.1
$S $T/b.wav synth 0.08 brownnoise vol 0.5 lowpass 600 fade q 0.002 0.08 0.07
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav chest_close.ogg 0.002 0.05
# === end house ===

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

# --- the farm ---

# seedbag: a paper bag rustling
$S $T/a.wav synth 0.25 pinknoise highpass 1500 tremolo 30 70 fade q 0.01 0.25 0.1 vol 0.7
finish $T/a.wav seedbag.ogg 0.005 0.06

# grow: a little rising sparkle as a sprout pops up
$S $T/a.wav synth 0.5 sine 500:1200 fade q 0.02 0.5 0.2
$S $T/b.wav synth 0.5 sine 1000:2400 fade q 0.02 0.5 0.25 vol 0.3
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav grow.ogg 0.01 0.15

# crack: an egg shell cracking, three ticks
$S $T/a.wav synth 0.03 whitenoise highpass 2000 fade q 0.001 0.03 0.025
$S $T/b.wav synth 0.03 whitenoise highpass 2500 fade q 0.001 0.03 0.025 pad 0.12
$S $T/d.wav synth 0.04 whitenoise highpass 1800 fade q 0.001 0.04 0.03 pad 0.22
sox -q -G -m $T/a.wav $T/b.wav $T/d.wav $T/c.wav
finish $T/c.wav crack.ogg 0.001 0.02

# peep: a chick's two chirps
$S $T/a.wav synth 0.09 sine 3000:4200 fade q 0.005 0.09 0.04
$S $T/b.wav synth 0.09 sine 3100:4400 fade q 0.005 0.09 0.04 pad 0.14
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav peep.ogg 0.003 0.03

# snip: shears closing twice
$S $T/a.wav synth 0.06 whitenoise band 5000 2000 fade q 0.002 0.06 0.04
$S $T/b.wav synth 0.06 whitenoise band 5500 2000 fade q 0.002 0.06 0.04 pad 0.12
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav snip.ogg 0.001 0.02

# brush: a broom's swish back and forth
$S $T/a.wav synth 0.5 pinknoise band 2500 1500 tremolo 4 90 fade q 0.05 0.5 0.15 vol 0.8
finish $T/a.wav brush.ogg 0.03 0.1

# oink: a happy pig's grunt
$S $T/a.wav synth 0.28 sawtooth 180:120 tremolo 35 80 lowpass 900 fade q 0.02 0.28 0.1
$S $T/b.wav synth 0.28 brownnoise lowpass 500 tremolo 35 80 vol 0.4 fade q 0.02 0.28 0.1
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav oink.ogg 0.01 0.06

# baa: a sheep's wobbly bleat
$S $T/a.wav synth 0.7 sawtooth 420:380 tremolo 7 60 lowpass 1800 fade q 0.05 0.7 0.25
finish $T/a.wav baa.ogg 0.03 0.15

# tractor: a soft putt-putt engine, loopable
$S $T/a.wav synth 1.2 brownnoise vol 0.5 lowpass 300 tremolo 9 95
$S $T/b.wav synth 1.2 square 55 vol 0.3 lowpass 400 tremolo 9 90
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav tractor.ogg 0.02 0.02
# --- the menu, the selection and the loading screen ---

# chime: three bright bells rising, for the title landing and a card chosen
i=0; parts=""
for f in 784 988 1319; do
  $S $T/h$i.wav synth 0.5 sine $f sine $((f * 2)) fade q 0.003 0.5 0.45 pad $(echo "0.09 * $i" | bc -l | sed 's/^\./0./')
  parts="$parts $T/h$i.wav"; i=$((i + 1))
done
sox -q -G -m $parts $T/c.wav
finish $T/c.wav chime.ogg 0.003 0.2

# unlock: a soft two-note "ta-da" when a grown-up's hold gets through
$S $T/a.wav synth 0.16 sine 660 fade q 0.005 0.16 0.12
$S $T/b.wav synth 0.36 sine 990 fade q 0.005 0.36 0.3 pad 0.14
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav unlock.ogg 0.003 0.15

# slide: a long happy slide down, a falling whistle over soft air
$S $T/a.wav synth 1.2 sine 900:300 fade q 0.05 1.2 0.4 vol 0.5
$S $T/b.wav synth 1.2 pinknoise band 900 600 fade q 0.1 1.2 0.5 vol 0.4
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav slide.ogg 0.05 0.3

# steps: little feet walking down the stairs
i=0; parts=""
for f in 420 380 340 300; do
  $S $T/s$i.wav synth 0.07 sine $f:$((f - 120)) fade q 0.002 0.07 0.05 pad $(echo "0.22 * $i" | bc -l | sed 's/^\./0./')
  parts="$parts $T/s$i.wav"; i=$((i + 1))
done
sox -q -G -m $parts $T/c.wav
finish $T/c.wav steps.ogg 0.002 0.05

# paper: a sticky note slid on the board
$S $T/a.wav synth 0.25 pinknoise highpass 2500 fade q 0.03 0.25 0.12 vol 0.5
finish $T/a.wav paper.ogg 0.02 0.08

# scribble: the tip touching the sticky pad and starting a line
$S $T/a.wav synth 0.35 whitenoise band 3200 1500 tremolo 18 80 fade q 0.02 0.35 0.12 vol 0.5
finish $T/a.wav scribble.ogg 0.02 0.1

# crayon: a sheep part coloured in
$S $T/a.wav synth 0.18 pinknoise band 1800 900 fade q 0.01 0.18 0.08 vol 0.5
$S $T/b.wav synth 0.18 sine 660:880 fade q 0.01 0.18 0.1 vol 0.3
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav crayon.ogg 0.01 0.06

# beep: the checkout scanner
$S $T/a.wav synth 0.16 square 1760 lowpass 4000 fade q 0.005 0.16 0.03 vol 0.35
finish $T/a.wav beep.ogg 0.003 0.03

# ding: the scale settling on a weight
$S $T/a.wav synth 0.7 sine 1320 fade q 0.002 0.7 0.6
$S $T/b.wav synth 0.7 sine 2640 fade q 0.002 0.7 0.6 vol 0.25
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav ding.ogg 0.002 0.3

# wrap: the gift-wrapping machine at work, a paper rustle over a hum
$S $T/a.wav synth 1.4 pinknoise highpass 1800 tremolo 9 70 fade q 0.05 1.4 0.2 vol 0.45
$S $T/b.wav synth 1.4 sine 140 tremolo 6 40 fade q 0.05 1.4 0.2 vol 0.3
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav wrap.ogg 0.05 0.15

# trapdoor: a wooden flap opening with a creak
$S $T/a.wav synth 0.4 sawtooth 180:120 lowpass 900 tremolo 30 60 fade q 0.01 0.4 0.2 vol 0.4
$S $T/b.wav synth 0.08 brownnoise lowpass 700 fade q 0.001 0.08 0.06 pad 0.32
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav trapdoor.ogg 0.01 0.1

# turn: the turntable turning with a soft click
$S $T/a.wav synth 0.5 sine 300:360 tremolo 20 50 fade q 0.02 0.5 0.2 vol 0.4
$S $T/b.wav synth 0.04 square 1200 fade q 0.001 0.04 0.03 vol 0.3 pad 0.46
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav turn.ogg 0.01 0.08

# spray_mist: the farm spray can's soft misty hiss, loops (1 s, whole cycles of its wobble)
$S $T/c.wav synth 1.0 pinknoise vol 0.4 highpass 2500 lowpass 9000 tremolo 8 15
finish $T/c.wav spray_mist.ogg 0.01 0.01

# bin_gulp: the fruit bin swallowing a fruit, a low gulp with a soft thud
$S $T/a.wav synth 0.25 sine 420:140 fade q 0.005 0.25 0.12
$S $T/b.wav synth 0.08 brownnoise lowpass 600 fade q 0.001 0.08 0.07 vol 0.5 pad 0.12
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav bin_gulp.ogg 0.005 0.08

# crate_tip: a wooden crate leaning over, a knock and the fruit inside rolling
$S $T/a.wav synth 0.1 sine 900:500 fade q 0.001 0.1 0.09
$S $T/b.wav synth 0.06 brownnoise lowpass 1800 fade q 0.001 0.06 0.05 vol 0.5
$S $T/d.wav synth 0.05 sine 520 fade q 0.002 0.05 0.045 pad 0.12 vol 0.5
$S $T/e.wav synth 0.05 sine 610 fade q 0.002 0.05 0.045 pad 0.19 vol 0.4
sox -q -G -m $T/a.wav $T/b.wav $T/d.wav $T/e.wav $T/c.wav
finish $T/c.wav crate_tip.ogg 0.002 0.04

# fruit_bump: a fruit landing on a soft mat, a round little "pomf"
$S $T/a.wav synth 0.22 sine 260:110 fade q 0.004 0.22 0.16
$S $T/b.wav synth 0.1 brownnoise lowpass 500 fade q 0.002 0.1 0.09 vol 0.6
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav fruit_bump.ogg 0.003 0.08

# meow: the house cat's happy little mew, rising then falling
$S $T/a.wav synth 0.42 sine 520:880 tremolo 7 20 fade q 0.04 0.42 0.05
$S $T/b.wav synth 0.42 sine 1040:1760 tremolo 7 20 fade q 0.04 0.42 0.05 vol 0.25
sox -q -G -m $T/a.wav $T/b.wav $T/d.wav
$S $T/e.wav synth 0.3 sine 880:560 tremolo 7 25 fade q 0.01 0.3 0.2
sox -q $T/d.wav $T/e.wav $T/c.wav
finish $T/c.wav meow.ogg 0.03 0.15

# mouse_patter: tiny quick feet, a loop about half a second long, with a squeak
for i in 0 1 2 3 4 5; do
  $S $T/p$i.wav synth 0.03 brownnoise highpass 1800 lowpass 5000 fade q 0.001 0.03 0.025 pad 0.055
done
sox -q $T/p0.wav $T/p1.wav $T/p2.wav $T/p3.wav $T/p4.wav $T/p5.wav $T/a.wav
$S $T/b.wav synth 0.08 sine 2600:3200 fade q 0.005 0.08 0.05 vol 0.3 pad 0.2
sox -q -G -m $T/a.wav $T/b.wav $T/c.wav
finish $T/c.wav mouse_patter.ogg 0.005 0.02

echo "sounds written to $(pwd)"
