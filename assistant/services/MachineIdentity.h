#pragma once

#include <string>
#include <vector>

// The identity every web request carries: a digest of the PC's network
// adapter addresses, kept in a file so it stays the same across runs.
namespace machineidentity {

// The identity for a set of adapter addresses (12 upper-case hex digits
// each): "<count in hex>-" (only for more than one) + the MD5 of the sorted
// addresses joined with "|". Empty for no address.
std::string fromAddresses(std::vector<std::string> addresses);

// The addresses of this PC's adapters whose physical address is not all zero.
std::vector<std::string> adapterAddresses();

// HashFromMachine: the identity of this PC.
std::string hashFromMachine();

// Reads the identity file (UTF-16LE, no mark, no terminator); a file of 30
// bytes or less is replaced by a freshly computed identity.
std::wstring loadOrCreate(const std::wstring& path);

}  // namespace machineidentity
