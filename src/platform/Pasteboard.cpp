/*
 * Defines the clipboard base's constructor and destructor; subclasses implement reading and
 * writing.
 */
#include "platform/Pasteboard.h"

namespace brevilox {

Pasteboard::Pasteboard(QObject *parent) : QObject(parent) {}

Pasteboard::~Pasteboard() = default;

} // namespace brevilox
