#include "platform/TrayHostWatch.h"

namespace brevilox {

TrayHostWatch::TrayHostWatch(QObject *parent) : QObject(parent) {}

TrayHostWatch::~TrayHostWatch() = default;

} // namespace brevilox
