/*
 * Maps the errno of a failed file operation to one fixed error number; several causes share a
 * number, so callers cannot tell them apart afterwards.
 */
#include "platform/errors.h"

#include <cerrno>

namespace hv {

int ErrorNumberFromErrno(int errnoValue) {
  switch (errnoValue) {
    case ENOENT:
      return err::kFileNotFound;
    case ENOTDIR:
      return err::kPathNotFound;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return err::kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return err::kPermissionDenied;
    case ENAMETOOLONG:
    case EINVAL:
      return err::kBadFileName;
    case ENOMEM:
      return err::kOutOfMemory;
    case EEXIST:
      return err::kFileExists;
    default:
      // Any errno not listed above, 0 included, ends here.
      return err::kDeviceIo;
  }
}

}  // namespace hv
