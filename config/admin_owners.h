// Owners of what the administration library hands its caller (a response, a
// group), released with the library's own qxadmin_free. A call that fills
// one in through put() releases what it held before.
#pragma once

#include "platform/unique_resource.h"
#include "product/rkadminapi/rkadminapi.h"

namespace qx {

using unique_response = platform::UniqueResource<platform::CloseWith<qxadmin_response*, qxadmin_free>>;
using unique_group = platform::UniqueResource<platform::CloseWith<qxadmin_group*, qxadmin_free>>;

}  // namespace qx
