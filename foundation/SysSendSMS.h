#pragma once

#include <string>

// Texts of the suite that nothing in this service reads or writes.
namespace SysSendSMS {

inline std::string syssms_TxTp;
inline std::string syssms_TxTpKey;
inline std::string syssms_MsgType;
inline std::string syssms_Account;
inline std::string syssms_AccName;
inline std::string syssms_TranDate;
inline std::string syssms_User;
inline std::string syssms_AddText;
inline std::string syssms_DocNo;
inline std::string syssms_RefNo;
inline std::string syssms_Details;
inline std::string syssms_TxtHeader;
inline std::string syssms_TxtTrailer;
inline std::string syssms_Message;
inline std::string syssms_ReturnMsg;

}  // namespace SysSendSMS
