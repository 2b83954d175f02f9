/*
 * Empty constructor and destructor of the abstract watch; subclasses answer isCompositing().
 */
#include "platform/CompositorWatch.h"

namespace brevilox {

CompositorWatch::CompositorWatch(QObject *parent) : QObject(parent) {}

CompositorWatch::~CompositorWatch() = default;

} // namespace brevilox
