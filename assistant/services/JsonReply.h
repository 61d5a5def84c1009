#pragma once

#include <string>

#include <rapidjson/document.h>

// Parses a web service's JSON reply into doc; false when body is not JSON.
// Replies come from the network: the parser keeps its nesting on the heap, so
// a reply nested a million deep is a parse error, not a stack overflow.
bool parseJsonReply(rapidjson::Document& doc, const std::string& body);

// The array "result" that the web services' JSON replies carry, parsed into
// doc; null when body is not JSON or has no such array.
const rapidjson::Value* resultArray(rapidjson::Document& doc, const std::string& body);
