import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { AppShell } from "./shell/AppShell";
import { installFieldMessages } from "./lib/fieldMessages";
import "./index.css";

installFieldMessages(document);

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <AppShell />
  </StrictMode>,
);
