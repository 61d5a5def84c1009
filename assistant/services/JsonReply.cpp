#include "assistant/services/JsonReply.h"

const rapidjson::Value* resultArray(rapidjson::Document& doc, const std::string& body) {
    doc.Parse(body.c_str(), body.size());
    if (doc.HasParseError() || !doc.IsObject())
        return nullptr;
    auto result = doc.FindMember("result");
    if (result == doc.MemberEnd() || !result->value.IsArray())
        return nullptr;
    return &result->value;
}
