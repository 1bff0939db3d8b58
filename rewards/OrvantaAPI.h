#pragma once

#include <functional>
#include <string>

#include "platform/http/HttpClient.h"
#include "platform/json/Json.h"

// Client of the Orvanta rewards platform: base address and credentials, sent
// as headers, and one operation per endpoint. Each operation POSTs a JSON body
// synchronously, answers true or false and never raises; LastResponse and
// LastErrorMessage describe the last call. One client serves one call.
class TOrvantaAPI {
 public:
  TOrvantaAPI();
  ~TOrvantaAPI();
  TOrvantaAPI(const TOrvantaAPI&) = delete;
  TOrvantaAPI& operator=(const TOrvantaAPI&) = delete;

  const std::string& BaseURL() const { return FBaseURL; }
  void SetBaseURL(const std::string& AValue);
  const std::string& Username() const { return FUsername; }
  void SetUsername(const std::string& AValue);
  const std::string& Password() const { return FPassword; }
  void SetPassword(const std::string& AValue);
  const std::string& PlatformType() const { return FPlatformtype; }
  void SetPlatformType(const std::string& AValue);

  // Response text of the last call; empty after a status below 200 or from
  // 300 to 499, and when no response arrived.
  const std::string& LastResponse() const { return FLastResponse; }
  // Failure text of the last call; empty when it succeeded.
  const std::string& LastErrorMessage() const { return FLastErrorMessage; }

  // Sends the text as it is.
  bool DailyTotals(const std::string& ADailyTotals);
  bool TransactionControlBatch(const platform::json::Object& AControlDetails);
  bool RedeemTransaction(const platform::json::Object& ARedeemDetails);
  bool LoadFunds(const platform::json::Object& AFundDetails);
  bool TransactionBatch(const platform::json::Object& ABatchDetails);
  // The batch already written as JSON text, sent as it is.
  bool TransactionBatch(const std::string& ABatchJSON);
  bool Product(const platform::json::Object& AProduct);

  // The "errorMessage" member of a JSON error body, or empty.
  std::string ExtractFailedResponse(const std::string& AJson) const;

 private:
  void ConfigureRequest(const std::string& AResource, platform::http::Method AMethod);
  bool Post(const std::string& AResource, const std::function<std::string()>& ABody);

  platform::http::Client RestClient;
  platform::http::Request RestRequest;
  platform::http::Response RestResponse;
  std::string FBaseURL;
  std::string FUsername;
  std::string FPassword;
  std::string FPlatformtype;
  std::string FLastResponse;
  std::string FLastErrorMessage;
};
