import { Bell, CircleCheck } from "lucide-react";
import { Button, dialogButtonShape } from "../components/Button";
import { DialogFrame } from "../dialogs/DialogFrame";

interface MessageBoxProps {
  text: string;
  onClose: () => void;
}

export function messageTitle(text: string): "Xatolik" | "Xabar" {
  return text.toLowerCase().includes("xato") ? "Xatolik" : "Xabar";
}

/** The shell's replacement of the web view's alert box. */
export function MessageBox({ text, onClose }: MessageBoxProps) {
  const title = messageTitle(text);
  const isError = title === "Xatolik";
  return (
    <DialogFrame
      look="notice"
      layer="message"
      role="alertdialog"
      titleId="message-box-title"
      title={title}
      tone={isError ? "rose" : "indigo"}
      icon={isError ? <Bell className="h-7 w-7" /> : <CircleCheck className="h-7 w-7" />}
      onClose={onClose}
      panelClassName="max-w-sm"
    >
      <p className="mb-6 whitespace-pre-line break-words text-sm text-slate-600 dark:text-slate-300">{text}</p>
      <Button type="button" primary onClick={onClose} className={`w-full ${dialogButtonShape}`}>
        Yaxshi
      </Button>
    </DialogFrame>
  );
}
