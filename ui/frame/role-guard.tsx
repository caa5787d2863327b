import { Outlet } from 'react-router';
import { roleGuardAdmits } from './guard-decisions';
import { SessionStore } from './session-store';

export function RoleGuard({ allowedRoles }: { allowedRoles: readonly string[] }) {
  const role = SessionStore((s) => s.role);
  if (!roleGuardAdmits(role, allowedRoles)) {
    return (
      <div className="flex h-full items-center justify-center p-8 text-center font-bold text-destructive">
        Bu sayfayı görüntüleme yetkiniz yok.
      </div>
    );
  }
  return <Outlet />;
}
