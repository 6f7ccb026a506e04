#include "core/EngineFlags.h"

#include <QByteArrayList>

#include <algorithm>

namespace {

// Adds a switch unless the flags given in the environment name it already.
void addSwitch(QByteArray &flags, const QByteArray &name, const QByteArray &value = {}) {
    if (!flags.contains(name))
        flags += ' ' + name + (value.isEmpty() ? QByteArray() : '=' + value);
}

// The engine reads one --blink-settings only: ours go into the one given in the environment, whose
// own settings win.
void mergeBlinkSettings(QByteArray &flags, const QByteArrayList &ours) {
    static const QByteArray name = "--blink-settings=";
    QByteArrayList words = flags.split(' ');
    QByteArrayList settings;
    for (auto word = words.begin(); word != words.end();) {
        if (word->startsWith(name)) {
            settings += word->mid(name.size()).split(',');
            word = words.erase(word);
        } else {
            ++word;
        }
    }
    for (const QByteArray &setting : ours) {
        const QByteArray key = setting.left(setting.indexOf('=') + 1);
        if (std::none_of(settings.cbegin(), settings.cend(),
                         [&key](const QByteArray &given) { return given.startsWith(key); }))
            settings += setting;
    }
    words += name + settings.join(',');
    flags = words.join(' ');
}

} // namespace

QByteArray EngineFlags::withDevice(QByteArray flags) {
    // A touch screen, as on the simulated device: touch events, (pointer: coarse), (hover: none).
    addSwitch(flags, "--touch-events", "enabled");
    // A phone's layout: <meta name="viewport"> is read (scroll bars: the view's showScrollBars).
    addSwitch(flags, "--enable-viewport");
    mergeBlinkSettings(flags, {"primaryPointerType=2", "availablePointerTypes=2", "primaryHoverType=1",
                               "availableHoverTypes=1", "textAutosizingEnabled=false"});
    return flags;
}

QByteArray EngineFlags::forContainer(QByteArray flags, bool offscreen) {
    if (offscreen)
        addSwitch(flags, "--disable-gpu");
    // Renderers are forked from the one zygote; the engine's second zygote, for helper processes
    // that run in the container's process here anyway, would cost a process of its own (about 9 MB).
    addSwitch(flags, "--no-unsandboxed-zygote");
    // Each renderer would otherwise copy the script engine's built-in code (about 1.4 MB) next to its
    // compiled code, for slightly shorter calls into it; shared from the library instead.
    addSwitch(flags, "--js-flags", "--no-short-builtin-calls");
    return withDevice(flags).trimmed();
}
