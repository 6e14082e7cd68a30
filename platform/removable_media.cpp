/*
 * Answers which removable device holds a directory, from a test's installed function when one is
 * set, else from the system's own query.
 */
#include "platform/removable_media.h"

namespace {

RemovableDeviceQuery& TestQuery() {
  static RemovableDeviceQuery query;
  return query;
}

}  // namespace

std::string RemovableDeviceOf(const wchar_t* directory) {
  return TestQuery() ? TestQuery()(directory) : QueryRemovableDevice(directory);
}

void SetRemovableDeviceQueryForTesting(RemovableDeviceQuery query) {
  TestQuery() = std::move(query);
}
