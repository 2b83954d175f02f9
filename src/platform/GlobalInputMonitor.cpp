/*
 * Empty constructor and destructor of the GlobalInputMonitor base QObject.
 */
#include "platform/GlobalInputMonitor.h"

namespace brevilox {

GlobalInputMonitor::GlobalInputMonitor(QObject *parent) : QObject(parent) {}

GlobalInputMonitor::~GlobalInputMonitor() = default;

} // namespace brevilox
