/*
 * Builds the JavaScript text that the shell injects into pages at start-up. The bridge template
 * turns each page call into a message for a named WebKit message handler. It settles the call's
 * promise from the shell's {ok, value} reply. bridge_start_script fills the template's three
 * placeholders with the handler name, the marker property name and the invoke key. The link script
 * needs no filling and is returned as is. It forwards a link only when window.ShellInternals
 * exists; otherwise the intercepted click is cancelled with nothing sent.
 */
#include "platform/start_scripts.hpp"

namespace lunavera::platform {

namespace {

// Page-side half of the bridge. Every call becomes one message carrying the invoke key, the
// command name, the payload (JSON text, or the raw bytes) and the headers; the shell answers
// each message once with {ok, value}. `ShellInternals.call` resolves with the value or rejects
// with it as is (a plain text, not an Error).
constexpr std::string_view kBridgeScript = R"JS((function () {
  if (Object.prototype.hasOwnProperty.call(window, "ShellInternals")) return;
  var KEY = "@KEY@";
  var HANDLER = "@HANDLER@";
  var callbacks = new Map();
  var nextCallback = 1;

  function handler() {
    var w = window.webkit;
    return w && w.messageHandlers && w.messageHandlers[HANDLER];
  }

  function headerObject(headers) {
    var out = {};
    if (!headers) return out;
    var entries = typeof headers.entries === "function" && !Array.isArray(headers)
      ? Array.from(headers.entries())
      : Array.isArray(headers) ? headers : Object.keys(headers).map(function (k) { return [k, headers[k]]; });
    entries.forEach(function (e) { out[String(e[0]).toLowerCase()] = String(e[1]); });
    return out;
  }

  // Raw bytes travel as Base64 text: typed arrays reach the shell only as slow plain objects.
  function toBase64(bytes) {
    var parts = [];
    for (var i = 0; i < bytes.length; i += 0x8000) {
      parts.push(String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000)));
    }
    return btoa(parts.join(""));
  }

  function toMessage(cmd, args, options) {
    var message = { key: KEY, cmd: String(cmd), headers: headerObject(options && options.headers) };
    if (args instanceof ArrayBuffer) {
      message.base64 = toBase64(new Uint8Array(args));
    } else if (ArrayBuffer.isView(args)) {
      message.base64 = toBase64(new Uint8Array(args.buffer, args.byteOffset, args.byteLength));
    } else {
      message.json = JSON.stringify(args === undefined ? {} : args);
    }
    return message;
  }

  function call(cmd, args, options) {
    return new Promise(function (resolve, reject) {
      var message;
      try {
        message = toMessage(cmd, args, options);
      } catch (e) {
        reject(String(e && e.message ? e.message : e));
        return;
      }
      var h = handler();
      if (!h) {
        reject("the shell bridge is not available");
        return;
      }
      h.postMessage(message).then(function (answer) {
        var reply = typeof answer === "string" ? JSON.parse(answer) : answer;
        if (reply && reply.ok) resolve(reply.value);
        else reject(reply ? reply.value : null);
      }, function (e) {
        reject(String(e && e.message ? e.message : e));
      });
    });
  }

  function transformCallback(fn, once) {
    var id = nextCallback++;
    callbacks.set(id, { fn: fn, once: !!once });
    return id;
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  function runCallback(id, data) {
    var entry = callbacks.get(id);
    if (!entry) return;
    if (entry.once) callbacks.delete(id);
    if (typeof entry.fn === "function") entry.fn(data);
  }

  Object.defineProperty(window, "ShellInternals", {
    value: Object.freeze({
      call: call,
      transformCallback: transformCallback,
      unregisterCallback: unregisterCallback,
      runCallback: runCallback
    }),
    writable: false,
    configurable: false,
    enumerable: false
  });
  Object.defineProperty(window, "@MARKER@", {
    value: true,
    writable: false,
    configurable: false,
    enumerable: false
  });
})();
)JS";

// A click is intercepted only under these conditions: it is a primary-button click, without meta
// or alt, not already prevented, on an anchor with an href. The anchor must have target _blank, or
// the click must hold ctrl or shift. The resolved URL's protocol must be http, https, mailto or
// tel. Such a click is cancelled and sent as plugin:opener|open_url, with any rejection swallowed.
// Every other click reaches the web view unchanged.
constexpr std::string_view kLinkOpenerScript = R"JS((function () {
  var OPENED = ["http:", "https:", "mailto:", "tel:"];
  window.addEventListener("click", function (e) {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
    var start = e.target;
    var a = start && start.closest ? start.closest("a") : null;
    if (!a || !a.href) return;
    if (!(a.target === "_blank" || e.ctrlKey || e.shiftKey)) return;
    var url;
    try { url = new URL(a.href, document.baseURI); } catch (err) { return; }
    if (OPENED.indexOf(url.protocol) < 0) return;
    e.preventDefault();
    if (window.ShellInternals) {
      window.ShellInternals.call("plugin:opener|open_url", { url: url.href }).catch(function () {});
    }
  });
})();
)JS";

// Replaces each occurrence of from, scanning left to right. Each search resumes just past the text
// just inserted, so text introduced by a replacement is never scanned again. For example,
// replace_all("@K@x@K@", "@K@", "ab") finds 0, then resumes at 2 and finds 3, giving "abxab".
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace

std::string bridge_start_script(std::string_view invoke_key) {
    // Z85 uses neither quotes nor backslashes, so the key sits in a JS string literal as is.
    std::string script(kBridgeScript);
    script = replace_all(std::move(script), "@HANDLER@", kBridgeHandlerName);
    script = replace_all(std::move(script), "@MARKER@", kShellMarkerName);
    // The key is substituted last. Any "@HANDLER@" or "@MARKER@" inside the key text therefore
    // stays literal instead of being expanded.
    return replace_all(std::move(script), "@KEY@", invoke_key);
}

// The link script has no placeholders, so a plain copy of the constant is returned.
std::string link_opener_start_script() { return std::string(kLinkOpenerScript); }

}  // namespace lunavera::platform
