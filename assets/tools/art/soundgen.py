#!/usr/bin/python3
"""Synthesises one of the game's sounds from its recipe (assets/sound/<kind>/<name>.json).

  soundgen.py RECIPE OUT.mp3

Two kinds of recipe:
- "music": tracks of notes at a tempo, rendered as an exact loop: every note's tail that
  runs past the end wraps round to the start, and effects (sox reverb...) are applied to
  three copies of which the middle one is kept, so the end flows into the start without
  a click.
- "fx": timed events (tones with glides, harmonics and vibrato; filtered noise; note
  sequences) mixed into one short sound.
The raw mix is written as a WAV by this script (standard library only), shaped by sox
(the recipe's "sox" effects, then peak normalisation to the recipe's "peak_db") and
encoded by lame. Effects are normalised near full scale, music well below it, so the
effects sit above the music.
"""
import json
import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 44100
NOTE_INDEX = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}


def note_freq(name):
    """'A4' = 440 Hz; sharps as '#', flats as 'b' ('F#4', 'Bb3')."""
    letter = name[0].upper()
    rest = name[1:]
    shift = 0
    while rest and rest[0] in "#b":
        shift += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    octave = int(rest)
    semis = NOTE_INDEX[letter] + shift + (octave - 4) * 12
    return 440.0 * 2 ** (semis / 12.0)


# ------------------------------------------------------------------ voices

def envelope(i, n, attack, release, decay):
    t = i / RATE
    a = min(1.0, t / attack) if attack > 0 else 1.0
    d = math.exp(-t / decay) if decay > 0 else 1.0
    left = (n - i) / RATE
    r = min(1.0, left / release) if release > 0 else 1.0
    return a * d * r


INSTRUMENTS = {
    # name: harmonics (amplitudes of partial k+1), attack, decay, release
    "pluck": ([1.0, 0.45, 0.25, 0.12, 0.06], 0.004, 0.35, 0.05),
    "marimba": ([1.0, 0.0, 0.0, 0.25, 0.0, 0.0, 0.0, 0.0, 0.0, 0.06], 0.002, 0.22, 0.04),
    "bell": ([1.0, 0.5, 0.3, 0.2], 0.002, 0.7, 0.1),
    "flute": ([1.0, 0.25, 0.08], 0.04, 0.0, 0.06),
    "square": ([1.0, 0.0, 0.33, 0.0, 0.2, 0.0, 0.14], 0.005, 0.0, 0.03),
    "bass": ([1.0, 0.5, 0.2], 0.006, 0.5, 0.05),
    "pad": ([1.0, 0.3, 0.1], 0.15, 0.0, 0.2),
}


def add_tone(buf, start, dur, f0, f1=None, harmonics=(1.0,), gain=0.5, attack=0.005,
             decay=0.0, release=0.03, vibrato=(0.0, 0.0), wrap=False, tremolo=(0.0, 0.0),
             bright=None):
    """Adds a tone gliding from f0 to f1 (exponentially); bright=[b0, b1] fades the upper
    harmonics in or out across the tone, which is how a meow turns from "mi" to "ao"."""
    n = int(dur * RATE)
    s0 = int(start * RATE)
    f1 = f0 if f1 is None else f1
    phase = 0.0
    L = len(buf)
    vib_rate, vib_depth = vibrato
    trem_rate, trem_depth = tremolo
    norm = sum(abs(h) for h in harmonics) or 1.0
    for i in range(n):
        x = i / n
        f = f0 * (f1 / f0) ** x
        if vib_depth:
            f *= 1.0 + vib_depth * math.sin(2 * math.pi * vib_rate * i / RATE)
        phase += 2 * math.pi * f / RATE
        b = 1.0 if bright is None else bright[0] + (bright[1] - bright[0]) * x
        v = 0.0
        for k, h in enumerate(harmonics):
            if h:
                if (k + 1) * f > RATE / 2.2:
                    break
                v += h * (b ** k if k else 1.0) * math.sin((k + 1) * phase)
        e = envelope(i, n, attack, release, decay)
        if trem_depth:
            e *= 1.0 - trem_depth * (0.5 + 0.5 * math.sin(2 * math.pi * trem_rate * i / RATE))
        j = s0 + i
        if wrap:
            j %= L
        elif j >= L:
            break
        buf[j] += gain * e * v / norm


def add_noise(buf, start, dur, gain=0.3, attack=0.002, decay=0.0, release=0.02, lowpass=4000.0,
              lowpass_end=None, highpass=0.0, am=(0.0, 0.0), seed=1, wrap=False):
    """Filtered white noise (one-pole low- and high-pass; the low-pass may sweep);
    am=[rate, depth] pulses it, as in a purr."""
    rnd = random.Random(seed)
    n = int(dur * RATE)
    s0 = int(start * RATE)
    lp = 0.0
    hp_prev_in = 0.0
    hp = 0.0
    L = len(buf)
    lp_end = lowpass if lowpass_end is None else lowpass_end
    a_hp = 1.0 / (1.0 + 2 * math.pi * highpass / RATE) if highpass > 0 else 0.0
    for i in range(n):
        x = i / n
        cut = lowpass * (lp_end / lowpass) ** x
        a_lp = 1.0 - math.exp(-2 * math.pi * cut / RATE)
        w = rnd.uniform(-1.0, 1.0)
        lp += a_lp * (w - lp)
        v = lp
        if a_hp:
            hp = a_hp * (hp + v - hp_prev_in)
            hp_prev_in = v
            v = hp
        e = envelope(i, n, attack, release, decay)
        if am[1]:
            e *= 1.0 - am[1] * (0.5 + 0.5 * math.cos(2 * math.pi * am[0] * i / RATE))
        j = s0 + i
        if wrap:
            j %= L
        elif j >= L:
            break
        buf[j] += gain * e * v * 2.5


def parse_notes(text):
    """'C5:1 E5:0.5 r:1 C4+E4+G4:2' -> [(freqs, beats)]."""
    out = []
    for tok in text.split():
        name, _, beats = tok.partition(":")
        beats = float(beats or 1)
        if name == "r":
            out.append(([], beats))
        else:
            out.append(([note_freq(p) for p in name.split("+")], beats))
    return out


def add_drum(buf, t, hit, gain, wrap, seed):
    """k: soft kick, s: brush snare, h: shaker, c: hand clap."""
    if hit == "k":
        add_tone(buf, t, 0.18, 110.0, f1=45.0, harmonics=(1.0, 0.2), gain=gain, attack=0.002,
                 decay=0.06, release=0.02, wrap=wrap)
    elif hit == "s":
        add_noise(buf, t, 0.16, gain=gain * 0.5, decay=0.05, lowpass=5000, highpass=900, seed=seed, wrap=wrap)
        add_tone(buf, t, 0.08, 220.0, f1=180.0, gain=gain * 0.3, decay=0.03, wrap=wrap)
    elif hit == "h":
        add_noise(buf, t, 0.05, gain=gain * 0.35, decay=0.015, lowpass=12000, highpass=6000, seed=seed, wrap=wrap)
    elif hit == "c":
        for i, dt in enumerate((0.0, 0.012, 0.024)):
            add_noise(buf, t + dt, 0.06, gain=gain * 0.4, decay=0.012, lowpass=4000, highpass=1200,
                      seed=seed + i, wrap=wrap)


def add_track(buf, track, bpm, start=0.0, wrap=False):
    beat = 60.0 / bpm
    if track.get("instrument") == "drums":
        t = start
        for i, tok in enumerate(track["notes"].split()):
            hit, _, beats = tok.partition(":")
            if hit != "r":
                add_drum(buf, t, hit, track.get("gain", 0.3), wrap, seed=100 + i)
            t += float(beats or 1) * beat
        return t
    harm, attack, decay, release = INSTRUMENTS[track.get("instrument", "pluck")]
    t = start + track.get("offset", 0.0) * beat
    gain = track.get("gain", 0.4)
    legato = track.get("legato", 0.95)
    for freqs, beats in parse_notes(track["notes"]):
        dur = beats * beat
        for f in freqs:
            ring = dur * legato if decay == 0 else max(dur * legato, decay * 3)
            add_tone(buf, t, ring, f, harmonics=harm, gain=gain / max(1, len(freqs) ** 0.5),
                     attack=attack, decay=decay, release=release, wrap=wrap,
                     vibrato=tuple(track.get("vibrato", (0.0, 0.0))))
        t += dur
    return t


# ------------------------------------------------------------------ files

def write_wav(path, samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = 0.5 / peak  # final level is set by sox; this only keeps the WAV unclipped
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(s * scale * 32767)) for s in samples))


def run(cmd):
    subprocess.run(cmd, check=True)


def render_music(r, tmp):
    bpm = r["bpm"]
    beats = r["bars"] * r.get("beats_per_bar", 4)
    length = beats * 60.0 / bpm
    buf = [0.0] * int(length * RATE)
    for tr in r["tracks"]:
        reps = tr.get("repeat", 1)
        t = 0.0
        for _ in range(reps):
            t = add_track(buf, tr, bpm, start=t, wrap=True)
    raw = os.path.join(tmp, "loop.wav")
    write_wav(raw, buf)
    # Three copies through the effects, keep the middle one: a seamless loop.
    triple = os.path.join(tmp, "triple.wav")
    run(["sox", raw, raw, raw, triple] + r.get("sox", []))
    mid = os.path.join(tmp, "mid.wav")
    n = len(buf)
    run(["sox", triple, mid, "trim", "%ds" % n, "%ds" % n])
    # An MP3 player adds the encoder's few milliseconds of silence at the loop point, so the
    # loop fades out and in over 20 ms there: a short breath instead of a click.
    soft = os.path.join(tmp, "soft.wav")
    run(["sox", mid, soft, "fade", "h", "0.02", "%ds" % n, "0.02"])
    return soft


def render_fx(r, tmp):
    length = r["length"]
    buf = [0.0] * int(length * RATE)
    for ev in r["events"]:
        kind = ev.get("kind", "tone")
        if kind == "tone":
            add_tone(buf, ev.get("t", 0.0), ev["dur"], note_freq(ev["f0"]) if isinstance(ev["f0"], str) else ev["f0"],
                     f1=(note_freq(ev["f1"]) if isinstance(ev.get("f1"), str) else ev.get("f1")),
                     harmonics=ev.get("harmonics", (1.0,)), gain=ev.get("gain", 0.5),
                     attack=ev.get("attack", 0.005), decay=ev.get("decay", 0.0),
                     release=ev.get("release", 0.03), vibrato=tuple(ev.get("vibrato", (0.0, 0.0))),
                     tremolo=tuple(ev.get("tremolo", (0.0, 0.0))), bright=ev.get("bright"))
        elif kind == "noise":
            add_noise(buf, ev["t"], ev["dur"], gain=ev.get("gain", 0.3), attack=ev.get("attack", 0.002),
                      decay=ev.get("decay", 0.0), release=ev.get("release", 0.02),
                      lowpass=ev.get("lowpass", 4000.0), lowpass_end=ev.get("lowpass_end"),
                      highpass=ev.get("highpass", 0.0), am=tuple(ev.get("am", (0.0, 0.0))),
                      seed=ev.get("seed", 1))
        elif kind == "notes":
            add_track(buf, ev, ev["bpm"], start=ev["t"])
        else:
            raise SystemExit("soundgen: unknown event kind " + kind)
    raw = os.path.join(tmp, "fx.wav")
    write_wav(raw, buf)
    shaped = os.path.join(tmp, "shaped.wav")
    run(["sox", raw, shaped] + r.get("sox", []))
    # End on a short fade so a reverb tail never stops on a click.
    dur = subprocess.run(["soxi", "-D", shaped], capture_output=True, text=True, check=True).stdout.strip()
    out = os.path.join(tmp, "fxs.wav")
    run(["sox", shaped, out, "fade", "h", "0", dur, "0.03"])
    return out


def main(argv):
    if len(argv) != 3:
        raise SystemExit(__doc__)
    with open(argv[1], encoding="utf-8") as f:
        r = json.load(f)
    out = argv[2]
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        shaped = render_music(r, tmp) if r["type"] == "music" else render_fx(r, tmp)
        final = os.path.join(tmp, "final.wav")
        peak = r.get("peak_db", -1.0 if r["type"] == "fx" else -7.0)
        run(["sox", shaped, "-r", "44100", final, "gain", "-n", str(peak)])
        bitrate = str(r.get("kbps", 128 if r["type"] == "music" else 96))
        run(["lame", "--quiet", "--noreplaygain", "-m", "m", "-b", bitrate, final, out + ".tmp"])
        os.replace(out + ".tmp", out)


if __name__ == "__main__":
    main(sys.argv)
