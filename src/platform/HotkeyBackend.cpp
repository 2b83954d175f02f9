/*
 * Defines the hotkey base's constructor and destructor; subclasses implement registration.
 */
#include "platform/HotkeyBackend.h"

namespace brevilox {

HotkeyBackend::HotkeyBackend(QObject *parent) : QObject(parent) {}

HotkeyBackend::~HotkeyBackend() = default;

} // namespace brevilox
