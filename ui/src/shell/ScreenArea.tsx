import { Settings } from "lucide-react";
import type { User } from "../lib/types";
import { PlaceholderScreen } from "../screens/PlaceholderScreen/PlaceholderScreen";
import { isAdmin, menuForRole, type TabId } from "./menu";

interface ScreenAreaProps {
  tab: TabId;
  user: User;
}

const adminOnly: TabId[] = ["users", "devices", "audit"];

/**
 * The screen of the current tab. The menu is the gate for every screen except
 * staff, devices and audit, which also check the role here.
 */
export function ScreenArea({ tab, user }: ScreenAreaProps) {
  if (adminOnly.includes(tab) && !isAdmin(user.role)) return null;
  if (tab === "settings") return <PlaceholderScreen label="Sozlamalar" icon={Settings} />;
  // The full administrator menu names every tab, so it serves as the label table.
  const entry = menuForRole("admin").find((item) => item.id === tab);
  return entry ? <PlaceholderScreen label={entry.label} icon={entry.icon} /> : null;
}
