#pragma once
// The failures of the FTP client. message() is the text a user sees.

#include "vetch/core/Exception.h"

namespace platform::ftp {

/// Every failure of the FTP client.
class FtpError : public vetch::core::Exception {
 public:
  using Exception::Exception;
};

/// The server would not start a data transfer: it rejected PASV or the data
/// command, or its PASV reply held no address. Nothing was transferred and
/// the control connection is still usable, so a caller may try another
/// command (a listing falls back from MLSD to LIST on this failure only).
class FtpTransferRefused : public FtpError {
 public:
  using FtpError::FtpError;
};

}  // namespace platform::ftp
