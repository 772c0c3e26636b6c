"""The help pictures: one per screen, shown by the help screen on its "HelpImage"
sprite. The help screen swaps them with setTexture, which keeps the texture
rectangle, so every picture has the same size (960 by 600)."""

from . import icons
from .sketch import Sketch, wrap

WIDTH, HEIGHT = 960, 600
LIGHT = (232, 232, 232)
TEXT = (214, 214, 218)
GREY = (150, 150, 156)
ACCENT = (214, 70, 60)

# name: (icon, title, subtitle, points, tip)
PAGES = {
    "home": ("unit", "Home", "The signal flow of the connected unit", [
        "Each block is one processing module, from the inputs on the left to the high, mid and low "
        "outputs on the right.",
        "Touch a block to open its screen. ON and OFF show whether the module is switched on in the unit.",
        "The picture follows the unit's configuration: stereo or mono input, one stereo or two separate "
        "graphic EQs, one to three output bands, with or without a mono sub.",
        "Touch the unit block to return to the list of units.",
    ], "The menu bar is on every screen: meters, help, utilities, presets, home and wizard."),
    "system_info": ("gear", "Utilities", "Unit information, firmware and network settings", [
        "Shows the unit's name, address and firmware version, and the version of this program.",
        "Checks for new firmware, downloads it and installs it on the unit. The unit restarts when the "
        "update is done: keep it powered and connected until then.",
        "Choose whether the program looks for new firmware after every login.",
        "Proxy: the address, port and credentials of an HTTP proxy for the cloud library.",
    ], "While an update runs, the menu bar stays locked."),
    "presets": ("presets", "Presets", "The unit's 100 preset slots and the presets on this computer", [
        "Left: the unit's preset slots. Right: the preset files kept on this computer.",
        "Recall loads the selected slot into the unit. Store saves the current settings into a slot "
        "under a name of your choice.",
        "Rename, copy and delete work on the selected slot or file; slots 76 to 100 hold factory "
        "presets, which can be recalled and copied but not changed.",
        "Move presets between a slot of the unit and a file on this computer in either direction.",
    ], "The menu bar shows the current preset: USER, FACT for a factory preset, EDIT once changed."),
    "meters": ("meters", "Input / Output Meters", "Levels, clip lamps and limiter lamps", [
        "Bar meters show the levels of both inputs and of all six outputs.",
        "An input's clip lamp turns red while that input overloads.",
        "Each output limiter has lamps: green below the threshold, yellow close to it, red while "
        "limiting.",
        "MUTE ALL mutes all six outputs at once; unmute the outputs one by one.",
    ], "The small meters in the menu bar show the same levels on every screen."),
    "autoeq": ("room_eq", "Room EQ", "The eight-band EQ that the automatic equalisation sets", [
        "The graph shows the eight bands, their sum, the measured room response and the target.",
        "Drag a numbered handle to move its band, or pick a band with its button; the sliders set "
        "frequency, gain and width of the selected band.",
        "The buttons under the graph show or hide the response, target and room curves.",
        "Start the Auto EQ wizard from here to measure the room and set the bands again.",
    ], "Handles of bands at 0 dB are hidden until you pick them."),
    "geq": ("geq", "Graphic EQ", "31-band graphic equaliser, 20 Hz to 20 kHz", [
        "Drag across the graph to set the band gains, up to 12 dB of boost or cut.",
        "With a split pair, the left and the right equaliser each have their own screen.",
        "The draw-mode button switches between drawing a curve and moving single bands.",
        "Quick-curve buttons set a whole curve at once; the on/off button bypasses the equaliser.",
    ], "Cut rather than boost: it keeps headroom for the rest of the chain."),
    "hwl": ("howl", "Howl Guard", "Automatic feedback suppression", [
        "Howl Guard finds ringing frequencies and places narrow notch filters on them.",
        "The graph shows every filter: fixed filters set during sound check and live filters placed "
        "during the show.",
        "Clear Live removes the live filters only; Clear All removes every filter.",
        "Run the Howl Guard wizard to set the fixed filters with the system at performance gain.",
    ], "The title shows the current filter mode."),
    "rta": ("rta", "Analyser", "Real-time analyser of the measurement input", [
        "Bars show the level of each band as the unit measures it, with a peak marker above.",
        "Connect the measurement microphone to the unit's RTA input.",
        "Use it to check the system's response, or to find a ringing frequency by ear and eye.",
    ], "The scale runs from -50 to +10 dB."),
    "sig_gen": ("sine", "Signal Generator", "Test signals for setting up the system", [
        "Plays a test signal through the unit's outputs.",
        "Choose the signal and set its level with the controls of this screen.",
        "Turn the generator off before the show.",
    ], "Start at a low level and raise it slowly."),
    "sub-synth": ("sub", "Subharmonic Synth", "Adds bass an octave below the programme", [
        "Switch the synth on to make its three sliders active.",
        "The synth creates tones an octave below the low frequencies of the programme.",
        "Raise its level slowly and listen on the subwoofers.",
    ], "The sliders are disabled while the synth is off."),
    "compressor": ("compressor", "Compressor", "Gentle level control of the whole programme", [
        "The graph shows input against output level, with the threshold and the knee.",
        "Drag the threshold point on the graph, or set threshold and ratio with the sliders.",
        "The lamp shows the gain reduction: green none, yellow close to the threshold, red "
        "compressing.",
    ], "Gain reduction also shows in the menu bar meters."),
    "input_delay": ("delay", "Input Delay", "Delays the whole system behind the back line", [
        "Aligns the system with sound from the stage, such as the back line or drums.",
        "Type the delay in milliseconds, feet or metres and touch Set: the unit converts it to the "
        "other units.",
        "The slider and the nudge buttons change the delay in small steps.",
    ], "Sound travels about 1 foot (0.3 m) per millisecond."),
    "crossover": ("crossover", "Crossover", "Splits the signal into the output bands", [
        "Pick a band with its button or by its handles on the graph.",
        "Set the high-pass and low-pass frequency and slope, the gain and the polarity of the band.",
        "The screen opens locked. Unlock it and confirm the warning before you change anything: a "
        "wrong crossover can damage loudspeakers.",
    ], "Load the right speaker tuning with the wizard: it sets the crossover for you."),
    "peq": ("peq", "Output PEQ", "Eight-band parametric EQ of the high, mid or low outputs", [
        "Pick a band with its button or by its numbered handle on the graph, then drag it.",
        "The sliders set frequency, gain and Q or slope; the type sets bell or shelf.",
        "The graph shows each band and the sum of all bands.",
    ], "Handles of bands at 0 dB are hidden until you pick them."),
    "limiter": ("limiter", "Output Limiter", "Protects the loudspeakers of the high, mid or low outputs", [
        "The graph shows input against output level and the limiting threshold.",
        "Set the threshold with its slider, or drag the threshold point on the graph.",
        "The lamp shows the limiting: green below the threshold, yellow close to it, red while "
        "limiting.",
    ], "The loudspeaker tuning sets safe limits: change them with care."),
    "alignment_delay": ("delay", "Output Delay", "Time alignment of the high, mid and low outputs", [
        "Each output band has its own delay, switched on and off with its own button.",
        "Type the delay in milliseconds, feet or metres and touch Set; the unit converts it.",
        "The speaker marker shows where the delay sits within its range.",
    ], "Align the band farthest back first, then delay the others to match it."),
    "wizard": ("wizard", "Wizard", "Guided set-up of the system", [
        "Run All goes through set-up, automatic EQ and Howl Guard in one pass.",
        "Set-up chooses inputs, graphic EQ, loudspeakers and amplifiers.",
        "Auto EQ measures the room with the microphone and sets the room EQ.",
        "Howl Guard sets feedback filters; Options holds the tunings library and settings.",
    ], "The wizard runs on the unit: follow the prompts on each page."),
    "wizard_autoeq_options": ("sliders", "Set-up Wizard", "Choose what to set up", [
        "Run All steps through every part of the set-up in order.",
        "Or set up one part alone: inputs, graphic EQ, or loudspeakers and amplifiers.",
        "Choose your loudspeakers and amplifiers from the library; pick Not Listed for others.",
        "Apply the set-up at the end, then store it as a preset.",
    ], "Load missing tunings from the library first (wizard options)."),
    "wizard_options": ("cloud", "Wizard Options", "The tunings library and other options", [
        "Manage Tunings compares the loudspeaker tunings and amplifier data on this computer, in the "
        "cloud and on the unit.",
        "Mark the rows to load, update or remove, then apply: the files are copied to the unit.",
        "Updates are fetched from the cloud library when this computer is online.",
    ], "A proxy for the cloud library is set on the utilities screen."),
    "general": ("info", "Help", "How to find your way", [
        "Open help from any screen with the HELP button in the menu bar: it explains that screen.",
        "HOME shows the signal flow; touch a block to open a module.",
        "PRESETS stores and recalls settings; WIZARD sets up the system step by step.",
        "The meters button opens the input and output meters.",
    ], "Press Back or HELP again to return."),
}


def help_picture(name):
    icon, title, subtitle, points, tip = PAGES[name]
    sk = Sketch(WIDTH, HEIGHT)
    sk.round_rect(0, 0, WIDTH, HEIGHT, 10, fill=(24, 24, 27), outline=(84, 84, 88), width=2)
    # heading
    sk.circle(64, 56, 36, fill=(44, 16, 14), outline=ACCENT, width=3)
    icons.ICONS[icon](sk, 40, 32, 48, LIGHT)
    sk.text(122, 40, title, 34, (245, 245, 245), bold=True, anchor="lm")
    sk.text(124, 80, subtitle, 18, GREY, anchor="lm")
    sk.fill_rect(28, 112, WIDTH - 28, 114, (64, 64, 68))
    sk.fill_rect(28, 111, 188, 115, ACCENT)
    # points
    y = 140
    for point in points:
        lines = wrap(point, 20, 540)
        sk.round_rect(40, y + 8, 50, y + 18, 2, fill=ACCENT)
        y = sk.text_lines(66, y, lines, 20, TEXT, spacing=1.38) + 14
    # illustration and tip
    sk.round_rect(640, 140, 932, 560, 8, fill=(16, 16, 18), outline=(64, 64, 68), width=2)
    icons.ICONS[icon](sk, 706, 176, 160, (200, 200, 206))
    sk.text(786, 392, "TIP", 16, ACCENT, bold=True)
    sk.text_lines(660, 416, wrap(tip, 17, 252), 17, TEXT, spacing=1.35)
    sk.text(40, 574, "Back or HELP returns to the screen you came from.", 15, GREY, anchor="lm")
    return sk.image()
