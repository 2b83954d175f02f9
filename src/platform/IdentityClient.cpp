/*
 * Defines the identity client base's constructor and destructor; subclasses implement each task.
 */
#include "platform/IdentityClient.h"

namespace brevilox {

IdentityClient::IdentityClient(QObject *parent) : QObject(parent) {}

IdentityClient::~IdentityClient() = default;

} // namespace brevilox
