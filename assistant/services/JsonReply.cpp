/*
 * Parses replies for the web services and hands back a pointer into the caller's document, so the
 * array is valid only while that document lives unchanged.
 */
#include "assistant/services/JsonReply.h"

bool parseJsonReply(rapidjson::Document& doc, const std::string& body) {
    doc.Parse<rapidjson::kParseIterativeFlag>(body.c_str(), body.size());
    return !doc.HasParseError();
}

const rapidjson::Value* resultArray(rapidjson::Document& doc, const std::string& body) {
    if (!parseJsonReply(doc, body) || !doc.IsObject())
        return nullptr;
    auto result = doc.FindMember("result");
    if (result == doc.MemberEnd() || !result->value.IsArray())
        return nullptr;
    return &result->value;
}
