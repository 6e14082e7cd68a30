#include <cerrno>

#include "platform/error_meaning.h"

ErrorMeaning MeaningOfError(unsigned code) {
  switch (code) {
    case ENOENT:
    case ENOTDIR:
      return ErrorMeaning::kNotFound;
    // The block layer's answers for a device that is offline or gone, a medium pulled from its
    // reader, a link that went down, and a FUSE file system whose process ended or was aborted.
    case ENODEV:
    case ENXIO:
    case ENOMEDIUM:
    case ENOLINK:
    case ENOTCONN:
    case ECONNABORTED:
    case ESHUTDOWN:
    case ESTALE:
      return ErrorMeaning::kDeviceGone;
    // The block layer answers EBUSY, ENOMEM and EAGAIN for requests it has no resources for at
    // the moment: the medium was never asked.
    case EBUSY:
    case EAGAIN:
    case EINTR:
    case EMFILE:
    case ENFILE:
    case ENOMEM:
    case ENOBUFS:
    case EACCES:
    case EPERM:
    case ENOLCK:
    case EDEADLK:
    case ETXTBSY:
    case EEXIST:
    case EISDIR:
    case ELOOP:
    case ENAMETOOLONG:
    case EBADF:
    case EFAULT:
    case EINVAL:
    case EOVERFLOW:
    case EFBIG:
    case ENOSPC:
    case EDQUOT:
      return ErrorMeaning::kOwn;
    default:
      // EIO, ENODATA (a medium error), EILSEQ (a checksum), EUCLEAN (a file system that found its
      // own records damaged), EROFS (a file system or card that turned read-only), ETIMEDOUT,
      // EREMOTEIO, and anything else: the medium answered with a failure.
      return ErrorMeaning::kMedium;
  }
}
