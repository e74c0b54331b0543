/*
 * Splits a command's argument into a path and the words after it. ReadPathArgument does the
 * parsing and hands back trouble as text in the result; ReadLonePath runs it and treats a word
 * after the closing quote as an error too.
 */
#include "app/path_argument.h"

#include <utility>

#include "app/command_words.h"

namespace velmo {

PathArgument ReadPathArgument(const std::string& text) {
  PathArgument out;
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return out;
  // The carriage return is trimmed at the end only, so a line that ended in CR LF leaves none in
  // the path.
  const std::size_t last = text.find_last_not_of(" \t\r");
  const std::string given = text.substr(first, last - first + 1);
  const char quote = given[0];
  if (quote != '"' && quote != '\'') {
    out.path = given;
    return out;
  }
  const std::size_t close = given.find(quote, 1);
  if (close == std::string::npos) {
    out.error = std::string("error: the path that begins with ") + quote + " has no closing " + quote + "\n";
    return out;
  }
  if (close + 1 < given.size() && given[close + 1] != ' ' && given[close + 1] != '\t') {
    out.error = std::string("error: a blank goes between the closing ") + quote + " and what follows it\n";
    return out;
  }
  out.quoted = true;
  // For "a b" c the closing quote is at index 4: the path is the 3 characters from index 1, the
  // words start at index 5.
  out.path = given.substr(1, close - 1);
  out.after = Words(given.substr(close + 1));
  return out;
}

std::string ReadLonePath(const std::string& text, const std::string& command, std::string& error) {
  PathArgument given = ReadPathArgument(text);
  error = std::move(given.error);
  if (error.empty() && !given.after.empty())
    error = "error: " + command + " takes one path, and '" + given.after.front() + "' follows its closing quote\n";
  return error.empty() ? std::move(given.path) : std::string();
}

}  // namespace velmo
