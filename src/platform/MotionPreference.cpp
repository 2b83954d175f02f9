/*
 * Defines the motion preference base's constructor and destructor; subclasses answer
 * reducesMotion().
 */
#include "platform/MotionPreference.h"

namespace brevilox {

MotionPreference::MotionPreference(QObject *parent) : QObject(parent) {}

MotionPreference::~MotionPreference() = default;

} // namespace brevilox
