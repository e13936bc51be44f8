import { Bot, LoaderCircle, MessageSquare, Send, Sparkles, User, X } from "lucide-react";
import { memo, useEffect, useRef, useState, type KeyboardEvent } from "react";
import { settings } from "../lib/settings";
import { useHaloPulse } from "./useHaloPulse";
import { layer } from "../lib/layers";
import { Button } from "../components/Button";
import { Input } from "../components/Field";

export interface ChatMessage {
  role: "user" | "ai";
  content: string;
}

export const REFUSAL_TEXT = "Kechirasiz, xatolik yuz berdi.";
export const CONNECTION_TEXT =
  "Server bilan ulanishda xatolik. Backend (brovantelsima-server) ishlayotganiga ishonch hosil qiling.";

/** Asks the assistant endpoint once; never throws, always yields the text to show. */
export async function askAssistant(prompt: string): Promise<string> {
  try {
    const response = await fetch(`${settings.rpcServerUrl}/api/ai/chat`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ prompt }),
    });
    if (!response.ok) throw new Error(`HTTP ${response.status}`);
    const reply = (await response.json()) as { success?: boolean; reply?: string };
    return reply.success === true ? String(reply.reply ?? "") : REFUSAL_TEXT;
  } catch (err) {
    console.error("Error sending message:", err);
    return CONNECTION_TEXT;
  }
}

/** The floating chat in the lower right corner. */
export const AiAssistant = memo(function AiAssistant() {
  const [open, setOpen] = useState(false);
  const [messages, setMessages] = useState<ChatMessage[]>([]);
  const [input, setInput] = useState("");
  const [busy, setBusy] = useState(false);
  const end = useRef<HTMLDivElement>(null);
  const field = useRef<HTMLInputElement>(null);
  const opener = useRef<HTMLButtonElement>(null);
  const wasOpen = useRef(false);
  const pulsing = useHaloPulse();

  useEffect(() => {
    end.current?.scrollIntoView?.({ behavior: "smooth" });
  }, [messages, open]);

  // Opening puts the keyboard in the question field; closing gives it back to the round button.
  useEffect(() => {
    if (open) field.current?.focus({ preventScroll: true });
    else if (wasOpen.current) opener.current?.focus({ preventScroll: true });
    wasOpen.current = open;
  }, [open]);

  // The open panel takes the lower right of the window: index.css keeps the
  // screen clear of it while it is open.
  useEffect(() => {
    if (!open) return;
    document.documentElement.dataset.assistant = "open";
    return () => {
      delete document.documentElement.dataset.assistant;
    };
  }, [open]);

  const send = async () => {
    const prompt = input.trim();
    if (!prompt) return;
    setMessages((list) => [...list, { role: "user", content: prompt }]);
    setInput("");
    setBusy(true);
    // Answers are appended as they arrive, so overlapping questions stay in arrival order.
    const answer = await askAssistant(prompt);
    setMessages((list) => [...list, { role: "ai", content: answer }]);
    setBusy(false);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") {
      event.preventDefault();
      void send();
    }
  };

  if (!open) {
    return (
      <Button
        variant="plain"
        type="button"
        ref={opener}
        data-testid="assistant-open"
        aria-label="AI Yordamchi"
        onClick={() => setOpen(true)}
        className={`fixed bottom-6 right-6 ${layer.assistant} flex h-14 w-14 items-center justify-center rounded-full bg-gradient-to-br from-indigo-500 to-purple-600 text-white shadow-xl shadow-indigo-500/40 transition-transform hover:scale-110`}
      >
        <span
          data-testid="assistant-halo"
          data-pulsing={pulsing ? "true" : undefined}
          className={`absolute inset-0 rounded-full bg-indigo-400/40 ${pulsing ? "animate-halo motion-reduce:animate-none" : ""}`}
          aria-hidden="true"
        />
        <Sparkles className="relative h-6 w-6" />
      </Button>
    );
  }

  return (
    <div
      data-testid="assistant-panel"
      className={`fixed bottom-6 right-6 ${layer.assistant} flex h-[550px] w-[380px] max-w-[calc(100vw-3rem)] flex-col overflow-hidden rounded-2xl border border-slate-200 bg-slate-50 shadow-2xl dark:border-slate-700 dark:bg-slate-900`}
    >
      <div className="flex items-center justify-between bg-gradient-to-r from-indigo-600 to-purple-600 px-4 py-3 text-white">
        <div className="flex items-center gap-2.5">
          <Sparkles className="h-5 w-5" />
          <div className="leading-tight">
            <p className="font-semibold">AI Yordamchi</p>
            <p className="text-xs text-indigo-100">Brovan Telsima aqlli yordamchisi</p>
          </div>
        </div>
        <Button
          variant="plain"
          type="button"
          data-testid="assistant-close"
          aria-label="Yopish"
          onClick={() => setOpen(false)}
          className="rounded-lg p-1 hover:bg-white/20"
        >
          <X className="h-5 w-5" />
        </Button>
      </div>

      <div className="flex flex-1 flex-col space-y-3 overflow-y-auto p-4 scrollbar-thin scrollbar-thumb-slate-300 dark:scrollbar-thumb-slate-700">
        {messages.length === 0 && (
          <div className="flex flex-1 flex-col items-center justify-center text-center text-slate-500 dark:text-slate-400">
            <MessageSquare className="mb-3 h-10 w-10 text-indigo-400" />
            <p className="font-semibold text-slate-700 dark:text-slate-200">Assalomu alaykum!</p>
            <p className="text-sm">Sizga qanday yordam bera olaman?</p>
          </div>
        )}
        {messages.map((message, index) => {
          const mine = message.role === "user";
          return (
            <div
              key={index}
              data-role={message.role}
              className={`flex items-end gap-2 ${mine ? "flex-row-reverse" : ""}`}
            >
              <span
                className={`flex h-7 w-7 shrink-0 items-center justify-center rounded-full ${
                  mine ? "bg-indigo-600 text-white" : "bg-white text-indigo-600 shadow dark:bg-slate-800"
                }`}
              >
                {mine ? <User className="h-4 w-4" /> : <Bot className="h-4 w-4" />}
              </span>
              <p
                className={`max-w-[75%] whitespace-pre-wrap break-words rounded-2xl px-3.5 py-2 text-sm ${
                  mine
                    ? "rounded-br-sm bg-indigo-600 text-white"
                    : "rounded-bl-sm bg-white text-slate-800 shadow-sm dark:bg-slate-800 dark:text-slate-100"
                }`}
              >
                {message.content}
              </p>
            </div>
          );
        })}
        {busy && (
          <div className="flex items-center gap-2 text-sm text-slate-500 dark:text-slate-400">
            <LoaderCircle className="h-4 w-4 animate-spin" />
            AI yozmoqda...
          </div>
        )}
        <div ref={end} />
      </div>

      <div className="flex items-center gap-2 border-t border-slate-200 bg-white p-3 dark:border-slate-700 dark:bg-slate-800">
        <Input
          ref={field}
          type="text"
          value={input}
          onChange={(e) => setInput(e.target.value)}
          onKeyDown={onKeyDown}
          placeholder="Xabaringizni yozing..."
          shape="rounded-full px-4 py-2 text-sm"
          className="flex-1"
        />
        <Button
          type="button"
          data-testid="assistant-send"
          onClick={() => void send()}
          disabled={busy || !input.trim()}
          className="flex h-10 w-10 items-center justify-center rounded-full transition-colors disabled:opacity-50"
        >
          <Send className="h-4 w-4" />
        </Button>
      </div>
    </div>
  );
});
