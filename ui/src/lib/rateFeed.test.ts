import { describe, expect, it, vi } from "vitest";
import { FALLBACK_USD_RATE, RATE_FEED_MAX_BYTES, fetchUsdRate, usdRateFromFeed } from "./rateFeed";

// The shape of the real feed: a list of entries, Rate as text.
const feed = (entries: object[]) => [
  { id: 69, Code: "978", Ccy: "EUR", CcyNm_UZ: "Yevro", Nominal: "1", Rate: "14990.12", Diff: "-3.1", Date: "15.12.2026" },
  ...entries,
];

describe("usdRateFromFeed", () => {
  it.each<[string, unknown, number]>([
    ["a Rate text", feed([{ Ccy: "USD", Rate: "12850.45" }]), 12850.45],
    ["a Rate number", feed([{ Ccy: "USD", Rate: 12900 }]), 12900],
    ["a Rate text with blanks around it", feed([{ Ccy: "USD", Rate: " 12700 " }]), 12700],
    ["only the first USD entry counts", feed([{ Ccy: "USD", Rate: "12000" }, { Ccy: "USD", Rate: "13000" }]), 12000],
    ["a bad first USD entry is not replaced by a later one", feed([{ Ccy: "USD", Rate: "x" }, { Ccy: "USD", Rate: "13000" }]), FALLBACK_USD_RATE],
    ["Ccy compared exactly, not ignoring case or blanks", feed([{ Ccy: "usd", Rate: "1" }, { Ccy: "USD ", Rate: "2" }]), FALLBACK_USD_RATE],
    ["no USD entry", feed([]), FALLBACK_USD_RATE],
    ["a USD entry without Rate", feed([{ Ccy: "USD" }]), FALLBACK_USD_RATE],
    ["an empty Rate", feed([{ Ccy: "USD", Rate: "" }]), FALLBACK_USD_RATE],
    ["a blank Rate", feed([{ Ccy: "USD", Rate: "   " }]), FALLBACK_USD_RATE],
    ["a Rate that is text", feed([{ Ccy: "USD", Rate: "o'n ikki ming" }]), FALLBACK_USD_RATE],
    ["a Rate with a decimal comma", feed([{ Ccy: "USD", Rate: "12850,45" }]), FALLBACK_USD_RATE],
    ["a zero Rate", feed([{ Ccy: "USD", Rate: "0" }]), FALLBACK_USD_RATE],
    ["a negative Rate", feed([{ Ccy: "USD", Rate: -12850 }]), FALLBACK_USD_RATE],
    ["an infinite Rate", feed([{ Ccy: "USD", Rate: "1e999" }]), FALLBACK_USD_RATE],
    ["a Rate that is true", feed([{ Ccy: "USD", Rate: true }]), FALLBACK_USD_RATE],
    ["a Rate that is a list", feed([{ Ccy: "USD", Rate: [12850] }]), FALLBACK_USD_RATE],
    ["null and other non-objects among the entries", [null, 5, "USD", { Ccy: "USD", Rate: "12345" }], 12345],
    ["an object instead of a list", { Ccy: "USD", Rate: "12850" }, FALLBACK_USD_RATE],
    ["null", null, FALLBACK_USD_RATE],
    ["a number", 12850, FALLBACK_USD_RATE],
  ])("%s", (_case, reply, rate) => {
    expect(usdRateFromFeed(reply)).toBe(rate);
  });
});

describe("fetchUsdRate", () => {
  // `reply` is the response, or what the request throws.
  function serve(reply: Response | unknown) {
    const fetchMock = vi.fn<typeof fetch>(async () => {
      if (reply instanceof Response) return reply;
      throw reply;
    });
    vi.stubGlobal("fetch", fetchMock);
    return fetchMock;
  }

  it("sends one GET to the given address and reads the USD rate", async () => {
    const fetchMock = serve(new Response(JSON.stringify(feed([{ Ccy: "USD", Rate: "12850.5" }]))));
    await expect(fetchUsdRate("http://127.0.0.1:9/uz/arkhiv-kursov-valyut/json/")).resolves.toEqual({ rate: 12850.5, fallback: false });
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(fetchMock.mock.calls[0][0]).toBe("http://127.0.0.1:9/uz/arkhiv-kursov-valyut/json/");
    expect(fetchMock.mock.calls[0][1]?.method ?? "GET").toBe("GET");
  });

  it.each<[string, unknown]>([
    ["a network failure", new TypeError("Failed to fetch")],
    ["a reply that is not JSON", new Response("<html>Bad gateway</html>")],
    ["an empty body", new Response("")],
    ["an error status", new Response(JSON.stringify(feed([{ Ccy: "USD", Rate: "1" }])), { status: 503 })],
    ["a declared length over the cap", new Response("[]", { headers: { "Content-Length": String(RATE_FEED_MAX_BYTES + 1) } })],
    ["a body over the cap", new Response(`[${" ".repeat(RATE_FEED_MAX_BYTES)}]`)],
  ])("gives the fallback and reports %s on the console", async (_case, response) => {
    serve(response);
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
    await expect(fetchUsdRate("http://feed")).resolves.toEqual({ rate: FALLBACK_USD_RATE, fallback: true });
    expect(consoleError).toHaveBeenCalledTimes(1);
    expect(consoleError.mock.calls[0][0]).toBe("Failed to fetch exchange rate");
  });

  it("gives the fallback without a console line when the list has no usable USD entry", async () => {
    serve(new Response(JSON.stringify(feed([]))));
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
    await expect(fetchUsdRate("http://feed")).resolves.toEqual({ rate: FALLBACK_USD_RATE, fallback: true });
    expect(consoleError).not.toHaveBeenCalled();
  });

  it("a feed whose rate happens to be 12800 is the day's rate, not the fallback", async () => {
    serve(new Response(JSON.stringify(feed([{ Ccy: "USD", Rate: 12800 }]))));
    await expect(fetchUsdRate("http://feed")).resolves.toEqual({ rate: 12800, fallback: false });
  });

  it("reads a body in several chunks just under the cap", async () => {
    const body = JSON.stringify(feed([{ Ccy: "USD", Rate: "12999" }]));
    const padded = body.slice(0, -1) + " ".repeat(RATE_FEED_MAX_BYTES - body.length) + "]";
    const encoder = new TextEncoder();
    const stream = new ReadableStream<Uint8Array>({
      start(controller) {
        for (let i = 0; i < padded.length; i += 65536) controller.enqueue(encoder.encode(padded.slice(i, i + 65536)));
        controller.close();
      },
    });
    serve(new Response(stream));
    await expect(fetchUsdRate("http://feed")).resolves.toEqual({ rate: 12999, fallback: false });
  });

  it("stays quiet when the request is aborted because the screen went away", async () => {
    const controller = new AbortController();
    controller.abort();
    serve(new DOMException("The operation was aborted.", "AbortError"));
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
    await expect(fetchUsdRate("http://feed", controller.signal)).resolves.toEqual({ rate: FALLBACK_USD_RATE, fallback: true });
    expect(consoleError).not.toHaveBeenCalled();
  });
});
