/*
 * Defines the constructor and destructor of the base carrying both desktop-change signals; it
 * holds no state.
 */
#include "platform/WorkspaceNotifications.h"

namespace brevilox {

WorkspaceNotifications::WorkspaceNotifications(QObject *parent) : QObject(parent) {}

WorkspaceNotifications::~WorkspaceNotifications() = default;

} // namespace brevilox
