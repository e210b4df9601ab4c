#!/usr/bin/python3
"""Synthesises one of the game's sounds from its recipe (assets/sound/<kind>/<name>.json).

  soundgen.py RECIPE OUT.mp3

Two kinds of recipe:
- "music": tracks of notes at a tempo, rendered as an exact loop: every note's tail that
  runs past the end wraps round to the start, and effects (sox reverb...) are applied to
  three copies of which the middle one is kept, so the end flows into the start without a
  click or a dip (SDL_mixer plays MP3 gaplessly: the encoder's delay and padding are in
  the LAME header). A piece is either "bars" of "tracks", or "sections" (each its own
  "bars" and "tracks") played in the order of its "form", with "tracks" running through
  the whole piece beside them.
- "fx": timed events (tones with glides, harmonics and vibrato; filtered noise; note
  sequences; "voice": a pulse source with breath noise through gliding formants, the way
  a cat's meow is made) mixed into one short sound.
The raw mix is written as a WAV by this script (standard library only), shaped by sox
(the recipe's "sox" effects), brought to the recipe's integrated loudness "lufs" (EBU
R128, measured by ffmpeg's ebur128 filter; effects -16 LUFS, music -23 LUFS, so every
effect sounds as loud as the others and above the music) with its true peak kept under
-1.5 dBTP by a limiter where needed, and encoded by lame.
"""
import json
import math
import os
import random
import re
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 44100
FX_LUFS = -16.0     # integrated loudness of every effect
MUSIC_LUFS = -23.0  # and of every piece of music
CEILING_DBTP = -1.5  # highest true peak after the loudness gain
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


def mix(buf, s0, samples, wrap=False):
    """Adds samples into buf from index s0; past the end they wrap round or are dropped."""
    L = len(buf)
    if wrap:
        for i, v in enumerate(samples):
            buf[(s0 + i) % L] += v
    else:
        for i, v in enumerate(samples[:max(0, L - s0)]):
            buf[s0 + i] += v


def render_tone(dur, f0, f1=None, harmonics=(1.0,), gain=0.5, attack=0.005, decay=0.0, release=0.03,
                vibrato=(0.0, 0.0), tremolo=(0.0, 0.0), bright=None):
    """A tone gliding from f0 to f1 (exponentially); bright=[b0, b1] fades the upper
    harmonics in or out across the tone."""
    n = int(dur * RATE)
    f1 = f0 if f1 is None else f1
    phase = 0.0
    vib_rate, vib_depth = vibrato
    trem_rate, trem_depth = tremolo
    norm = sum(abs(h) for h in harmonics) or 1.0
    out = [0.0] * n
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
        out[i] = gain * e * v / norm
    return out


def add_tone(buf, start, dur, f0, wrap=False, **kw):
    mix(buf, int(start * RATE), render_tone(dur, f0, **kw), wrap)


def curve(points, x):
    """Piecewise-linear value at x (0..1) of [[x, v...], ...] points, one list per value."""
    if x <= points[0][0]:
        return points[0][1:]
    for a, b in zip(points, points[1:]):
        if x <= b[0]:
            u = (x - a[0]) / ((b[0] - a[0]) or 1.0)
            return [p + (q - p) * u for p, q in zip(a[1:], b[1:])]
    return points[-1][1:]


VOICE_BANDWIDTHS = (120.0, 170.0, 260.0, 400.0)
VOICE_F4 = 4700.0  # a small throat's fourth formant, when the recipe gives three


def render_voice(dur, pitch, formants, env, bandwidths=VOICE_BANDWIDTHS, breath=0.2, jitter=0.012,
                 vibrato=(0.0, 0.0), tilt=0.6, gain=0.5, seed=1):
    """A voiced sound: a pulse train (harmonic k at k^-tilt) following the pitch curve
    [[x, Hz]], with breath noise, through resonators in cascade whose frequencies follow
    [[x, F1, F2, F3(, F4)]] (x = 0..1 across the sound); env [[x, level]] shapes it.
    Jitter wobbles the pitch a little, as a real throat does."""
    rnd = random.Random(seed)
    n = int(dur * RATE)
    out = [0.0] * n
    phase = 0.0
    wobble = 0.0
    # Klatt resonators: y = a x + b y1 + c y2, coefficients refreshed every block.
    state = [[0.0, 0.0] for _ in bandwidths]
    coeffs = [(1.0, 0.0, 0.0)] * len(bandwidths)
    block = 32
    T = 1.0 / RATE
    amp = [0.0] + [k ** -tilt for k in range(1, 200)]
    for i in range(n):
        x = i / n
        if i % block == 0:
            fs = curve(formants, x)
            if len(fs) < len(bandwidths):
                fs = fs + [VOICE_F4]
            coeffs = []
            for f, bw in zip(fs, bandwidths):
                c = -math.exp(-2 * math.pi * bw * T)
                b = 2 * math.exp(-math.pi * bw * T) * math.cos(2 * math.pi * f * T)
                coeffs.append((1.0 - b - c, b, c))
            wobble += (rnd.uniform(-1.0, 1.0) - wobble) * 0.3
        f0 = curve(pitch, x)[0] * (1.0 + jitter * wobble)
        if vibrato[1]:
            f0 *= 1.0 + vibrato[1] * math.sin(2 * math.pi * vibrato[0] * i / RATE)
        phase += 2 * math.pi * f0 / RATE
        top = int(RATE / 2.3 / f0)
        v = 0.0
        for k in range(1, top + 1):
            v += math.sin(k * phase) * amp[k]
        v = 0.55 * v + breath * rnd.uniform(-1.0, 1.0)
        for j, (a, b, c) in enumerate(coeffs):
            st = state[j]
            y = a * v + b * st[0] + c * st[1]
            st[1] = st[0]
            st[0] = y
            v = y
        out[i] = gain * curve(env, x)[0] * v
    return out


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


def add_track(buf, track, bpm, start=0.0, wrap=False, cache=None):
    """Lays a track's notes from start (seconds); returns where it ends. Equal notes are
    rendered once (cache: a dict shared across the tracks of a piece)."""
    beat = 60.0 / bpm
    cache = {} if cache is None else cache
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
    vib = tuple(track.get("vibrato", (0.0, 0.0)))
    for freqs, beats in parse_notes(track["notes"]):
        dur = beats * beat
        for f in freqs:
            ring = dur * legato if decay == 0 else max(dur * legato, decay * 3)
            g = gain / max(1, len(freqs) ** 0.5)
            key = (tuple(harm), attack, decay, release, round(f, 3), round(ring, 5), g, vib)
            if key not in cache:
                cache[key] = render_tone(ring, f, harmonics=harm, gain=g, attack=attack, decay=decay,
                                         release=release, vibrato=vib)
            mix(buf, int(t * RATE), cache[key], wrap)
        t += dur
    return t


def music_layout(r):
    """(bars, [(start bar, track)]): the piece's tracks, each section's at its place in the
    form, and the tracks that run through the whole piece."""
    bpb = r.get("beats_per_bar", 4)

    def fits(track, bars, where):
        beats = sum(float(tok.partition(":")[2] or 1) for tok in track["notes"].split()) * track.get("repeat", 1)
        if beats > bars * bpb + 1e-6:
            raise SystemExit("soundgen: a %s track of %s runs %g beats, past its %d bars"
                             % (track.get("instrument", "pluck"), where, beats, bars))

    placed = []
    if "form" in r:
        bar = 0
        for name in r["form"]:
            sec = r["sections"][name]
            for tr in sec["tracks"]:
                fits(tr, sec["bars"], "section " + name)
            placed += [(bar, tr) for tr in sec["tracks"]]
            bar += sec["bars"]
        bars = bar
    else:
        bars = r["bars"]
    for tr in r.get("tracks", []):
        fits(tr, bars, "the piece")
    placed += [(0, tr) for tr in r.get("tracks", [])]
    return bars, placed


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
    bpb = r.get("beats_per_bar", 4)
    bars, placed = music_layout(r)
    length = bars * bpb * 60.0 / bpm
    buf = [0.0] * int(round(length * RATE))
    cache = {}
    for bar, tr in placed:
        t = bar * bpb * 60.0 / bpm
        for _ in range(tr.get("repeat", 1)):
            t = add_track(buf, tr, bpm, start=t, wrap=True, cache=cache)
    raw = os.path.join(tmp, "loop.wav")
    write_wav(raw, buf)
    # Three copies through the effects, keep the middle one: a seamless loop.
    triple = os.path.join(tmp, "triple.wav")
    run(["sox", raw, raw, raw, triple] + r.get("sox", []))
    mid = os.path.join(tmp, "mid.wav")
    n = len(buf)
    run(["sox", triple, mid, "trim", "%ds" % n, "%ds" % n])
    return mid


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
        elif kind == "voice":
            mix(buf, int(ev.get("t", 0.0) * RATE),
                render_voice(ev["dur"], ev["pitch"], ev["formants"], ev["env"],
                             bandwidths=tuple(ev.get("bandwidths", VOICE_BANDWIDTHS)),
                             breath=ev.get("breath", 0.2), jitter=ev.get("jitter", 0.012),
                             vibrato=tuple(ev.get("vibrato", (0.0, 0.0))), tilt=ev.get("tilt", 0.6),
                             gain=ev.get("gain", 0.5), seed=ev.get("seed", 1)))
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


def loudness(path):
    """(integrated loudness in LUFS, true peak in dBTP) of a sound file, by ffmpeg's EBU R128 meter."""
    res = subprocess.run(["ffmpeg", "-hide_banner", "-nostats", "-i", path, "-af", "ebur128=peak=true",
                          "-f", "null", "-"], capture_output=True, text=True, check=True).stderr
    summary = res[res.rindex("Summary:"):]
    lufs = float(re.search(r"I:\s+(-?[\d.]+) LUFS", summary).group(1))
    peak = float(re.search(r"Peak:\s+(-?[\d.]+|-inf) dBFS", summary).group(1))
    return lufs, peak


def normalise(src, out, target, limit, headroom):
    """Brings src to target LUFS; where that would lift the peak over the ceiling less the
    headroom, a look-ahead limiter holds it down (when limit) and the gain is corrected for
    the loudness the limiter took. Returns the measured (LUFS, dBTP)."""
    lufs, peak = loudness(src)
    gain = target - lufs
    ceiling = CEILING_DBTP - headroom
    for attempt in range(4):
        if peak + gain <= ceiling or not limit:
            run(["sox", src, "-r", str(RATE), out, "gain", "%.3f" % gain])
        else:
            run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-i", src, "-af",
                 "volume=%.3fdB,alimiter=limit=%.4f:attack=1.5:release=40:level=false:latency=true"
                 % (gain, 10 ** (ceiling / 20)), "-ar", str(RATE), "-c:a", "pcm_s16le", out])
        got, top = loudness(out)
        if abs(got - target) <= 0.25:
            break
        gain += target - got
    return got, top


def main(argv):
    if len(argv) != 3:
        raise SystemExit(__doc__)
    with open(argv[1], encoding="utf-8") as f:
        r = json.load(f)
    out = argv[2]
    os.makedirs(os.path.dirname(out), exist_ok=True)
    music = r["type"] == "music"
    with tempfile.TemporaryDirectory() as tmp:
        shaped = render_music(r, tmp) if music else render_fx(r, tmp)
        final = os.path.join(tmp, "final.wav")
        target = r.get("lufs", MUSIC_LUFS if music else FX_LUFS)
        bitrate = str(r.get("kbps", 128 if music else 96))
        aim, headroom = target, 0.5
        for _ in range(4):
            # A limiter would start the loop's first beat differently from the wrapped-round
            # one: music only takes the gain (its peaks sit far under the ceiling).
            normalise(shaped, final, aim, not music, headroom)
            run(["lame", "--quiet", "--noreplaygain", "-m", "m", "-b", bitrate, final, out + ".tmp"])
            # The encoder's low-pass takes a little loudness and its quantising adds to the
            # peaks: aim once more for what it left.
            got, top = loudness(out + ".tmp")
            if abs(got - target) <= 0.2 and (top <= CEILING_DBTP or music):
                break
            aim += target - got
            if top > CEILING_DBTP:
                headroom += top - CEILING_DBTP + 0.2
        os.replace(out + ".tmp", out)


if __name__ == "__main__":
    main(sys.argv)
