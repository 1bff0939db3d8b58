/*
 * Wraps an HTTP client for the rewards platform around one shared request object. Each setter
 * stores its value and copies it onto that request, as the base address or as a header, so every
 * later call carries it. Every operation goes through Post, which clears the last call's texts,
 * sets the resource and method, builds the body, sends it synchronously and sorts the status into
 * a success or a failure text. ExtractFailedResponse reads an error body on its own and touches no
 * request state.
 */
#include "rewards/OrvantaAPI.h"

#include <exception>

#include "platform/system/Errors.h"

namespace {

// The one content type, used both as the default header and as the type of every body.
const char* const kJsonType = "application/json";

}  // namespace

// Setting the header once here is enough, because the same request object is reused for every
// call.
TOrvantaAPI::TOrvantaAPI() { RestRequest.setHeader("Content-Type", kJsonType); }

TOrvantaAPI::~TOrvantaAPI() = default;

void TOrvantaAPI::SetBaseURL(const std::string& AValue) {
  FBaseURL = AValue;
  RestClient.setBaseURL(FBaseURL);
}

void TOrvantaAPI::SetUsername(const std::string& AValue) {
  FUsername = AValue;
  RestRequest.setHeader("X-USERNAME", FUsername);
}

void TOrvantaAPI::SetPassword(const std::string& AValue) {
  FPassword = AValue;
  RestRequest.setHeader("X-PASSWORD", FPassword);
}

void TOrvantaAPI::SetPlatformType(const std::string& AValue) {
  FPlatformtype = AValue;
  RestRequest.setHeader("X-PLATFORM-TYPE", FPlatformtype);
}

// Only the resource and method change per call; the headers from the setters stay on the request.
void TOrvantaAPI::ConfigureRequest(const std::string& AResource, platform::http::Method AMethod) {
  RestRequest.setResource(AResource);
  RestRequest.setMethod(AMethod);
}

bool TOrvantaAPI::Post(const std::string& AResource, const std::function<std::string()>& ABody) {
  // All three are cleared first, so a failure never leaves the texts of an earlier call behind.
  FLastResponse.clear();
  FLastErrorMessage.clear();
  RestResponse.clear();
  try {
    ConfigureRequest(AResource, platform::http::Method::Post);
    // The body is built inside the try, so an exception thrown while serializing becomes a false
    // result with its text.
    RestRequest.setBody(ABody(), kJsonType);
    // Refuses header values with a line break before anything is sent.
    RestClient.execute(RestRequest, RestResponse);
    const int status = RestResponse.status();
    // Only 200 through 299 count as success. A status of 404, for example, gives "Request failed:
    // 404 " followed by the body, and LastResponse stays empty.
    if (status >= 200 && status <= 299) {
      FLastResponse = RestResponse.text();
      return true;
    }
    FLastErrorMessage = "Request failed: " + std::to_string(status) + " " + RestResponse.text();
    return false;
  } catch (const std::exception& e) {
    FLastErrorMessage = platform::errorText(e);
    // Whatever response text had arrived before the exception is kept.
    FLastResponse = RestResponse.text();
    return false;
  } catch (...) {
    FLastErrorMessage = "Unknown error";
    FLastResponse = RestResponse.text();
    return false;
  }
}

bool TOrvantaAPI::DailyTotals(const std::string& ADailyTotals) {
  // Capturing by reference is enough, because Post calls the body function before it returns.
  return Post("transaction/daily-totals", [&] { return ADailyTotals; });
}

bool TOrvantaAPI::TransactionControlBatch(const platform::json::Object& AControlDetails) {
  return Post("transaction/transaction-control-batch", [&] { return AControlDetails.toJSON(); });
}

bool TOrvantaAPI::RedeemTransaction(const platform::json::Object& ARedeemDetails) {
  return Post("transaction/redeem", [&] { return ARedeemDetails.toJSON(); });
}

bool TOrvantaAPI::LoadFunds(const platform::json::Object& AFundDetails) {
  return Post("transaction/load-funds", [&] { return AFundDetails.toJSON(); });
}

bool TOrvantaAPI::TransactionBatch(const platform::json::Object& ABatchDetails) {
  return Post("transaction/transaction-batch", [&] { return ABatchDetails.toJSON(); });
}

bool TOrvantaAPI::TransactionBatch(const std::string& ABatchJSON) {
  return Post("transaction/transaction-batch", [&] { return ABatchJSON; });
}

bool TOrvantaAPI::Product(const platform::json::Object& AProduct) {
  return Post("transaction/product", [&] { return AProduct.toJSON(); });
}

// A document that is not an object, or has no "errorMessage", gives empty. A string member gives
// its bare value. Any other member gives its JSON text, so {"errorMessage": 42} gives "42".
std::string TOrvantaAPI::ExtractFailedResponse(const std::string& AJson) const {
  const auto document = platform::json::parse(AJson);
  const auto* object = dynamic_cast<const platform::json::Object*>(document.get());
  if (!object) return {};
  const platform::json::Value* member = object->find("errorMessage");
  if (!member) return {};
  if (const auto* text = dynamic_cast<const platform::json::String*>(member)) return text->value();
  return member->toJSON();
}
