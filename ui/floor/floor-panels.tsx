// Plain states shared by the floor screens: the first read's loading line and a dashed notice panel.
import type { ReactNode } from 'react';

export function LoadingLine() {
  return <div className="p-6 text-muted-foreground">Yükleniyor...</div>;
}

export function DashedPanel({ heading, text, icon }: { heading: string; text: string; icon?: ReactNode }) {
  return (
    <div className="flex flex-col items-center justify-center gap-3 rounded-xl border-2 border-dashed border-border p-12 text-center">
      {icon}
      <h2 className="text-xl font-bold">{heading}</h2>
      <p className="max-w-md text-muted-foreground">{text}</p>
    </div>
  );
}
