#!/bin/bash
# Renders the background music with SoX: "Sunny Rooms", a gentle 16-bar tune in C major for
# young children (music-box melody, soft bass, quiet pad), 96 beats a minute, about 40 s, made to
# loop without a seam. Needs sox and libsox-fmt-all (for OGG).
set -euo pipefail
cd "$(dirname "$0")"
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
R="-r 22050 -c 1"
E=0.3125  # one eighth note at 96 beats a minute

# Semitones from A4.
declare -A N=([C3]=-21 [D3]=-19 [E3]=-17 [F3]=-16 [G3]=-14 [A3]=-12 [B3]=-10
              [C4]=-9 [D4]=-7 [E4]=-5 [F4]=-4 [G4]=-2 [A4]=0 [B4]=2
              [C5]=3 [D5]=5 [E5]=7 [F5]=8 [G5]=10 [A5]=12 [B5]=14)

len() { echo "$1 * $E" | bc -l | sed 's/^\./0./'; }

# voice NAME "NOTE:EIGHTHS ..." KIND: one file of the notes played one after another.
voice() {
  local name=$1 kind=$3 i=0 files=""
  for tok in $2; do
    local note=${tok%%:*} d=${tok##*:} l
    l=$(len "$d")
    local f=$T/${name}_$(printf %03d $i).wav
    if [ "$note" = R ]; then
      sox -q -n $R "$f" trim 0 "$l"
    else
      local n=${N[$note]}
      case $kind in
        melody)  # a plucked music box with a faint bell an octave up
          sox -q -n $R $T/p.wav synth "$l" pluck %$n fade q 0.004 "$l" "$(echo "$l*0.7" | bc -l)"
          sox -q -n $R $T/b.wav synth "$l" sine %$((n + 12)) fade q 0.004 "$l" "$(echo "$l*0.9" | bc -l)" vol 0.18
          sox -q -m $T/p.wav $T/b.wav "$f" ;;
        bass)
          sox -q -n $R "$f" synth "$l" sine %$n synth sine mix %$((n + 12)) fade q 0.02 "$l" "$(echo "$l*0.6" | bc -l)" vol 0.55 ;;
      esac
    fi
    files="$files $f"; i=$((i + 1))
  done
  sox -q $files $T/$name.wav
}

# pad "ROOT THIRD FIFTH ..." : one soft chord a bar.
pad() {
  local i=0 files="" bar
  bar=$(len 8)
  for chord in $1; do
    IFS=- read -r a b c <<< "$chord"
    local f=$T/pad_$(printf %03d $i).wav
    sox -q -n $R "$f" synth "$bar" sine %${N[$a]} synth sine mix %${N[$b]} synth sine mix %${N[$c]} \
      fade h 0.35 "$bar" 0.45 vol 0.12
    files="$files $f"; i=$((i + 1))
  done
  sox -q $files $T/pad.wav
}

voice melody "E5:2 G5:2 A5:2 G5:2  F5:2 E5:2 D5:4  E5:2 G5:2 C5:2 E5:2  D5:6 R:2
              C5:2 E5:2 A5:2 G5:2  F5:2 A5:2 G5:2 F5:2  E5:2 D5:2 C5:2 E5:2  D5:8
              A5:2 G5:2 F5:2 A5:2  G5:2 E5:2 C5:4  D5:2 F5:2 A5:2 F5:2  G5:4 D5:4
              E5:2 G5:2 A5:2 G5:2  F5:2 E5:2 D5:2 F5:2  E5:2 D5:2 B4:2 D5:2  C5:6 R:2" melody
voice bass "C3:4 G3:4  F3:4 C4:4  C3:4 G3:4  G3:4 D3:4
            A3:4 E3:4  F3:4 C4:4  C3:4 G3:4  G3:4 D3:4
            F3:4 C4:4  C3:4 G3:4  D3:4 A3:4  G3:4 D3:4
            C3:4 G3:4  F3:4 C4:4  G3:4 D3:4  C3:6 R:2" bass
pad "C4-E4-G4 F4-A4-C5 C4-E4-G4 G3-B3-D4 A3-C4-E4 F4-A4-C5 C4-E4-G4 G3-B3-D4
     F4-A4-C5 C4-E4-G4 D4-F4-A4 G3-B3-D4 C4-E4-G4 F4-A4-C5 G3-B3-D4 C4-E4-G4"

sox -q -m -v 1 $T/melody.wav -v 0.8 $T/bass.wav -v 1 $T/pad.wav $T/piece.wav
L=$(soxi -D $T/piece.wav)
# Reverb over two rounds, keeping the second: its start carries the tail of the end, so the loop
# has no seam.
sox -q $T/piece.wav $T/piece.wav $T/twice.wav
sox -q $T/twice.wav $T/wet.wav vol 0.7 reverb 35 50 70 channels 1
sox -q $T/wet.wav $T/loop.wav trim "$L"
sox -q $T/loop.wav $R -C 3 music_house.ogg trim 0 "$L" norm -8
echo "music written to $(pwd)/music_house.ogg ($L s)"
